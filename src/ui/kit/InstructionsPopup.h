#pragma once

#include "kit/PopoverPlacement.h"
#include "kit/ToolInstructions.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace ferno {

class PersistentPopover;
class Scheduler;

// The symbols of one instruction row side by side: key labels (modifier
// glyphs shown by their desktop names), symbol images and the editor's own
// images; larger and leading-aligned as a property heading.
class InstructionTokenStrip : public QWidget {
    Q_OBJECT
public:
    InstructionTokenStrip(std::vector<ToolInstructionToken> tokens, bool propertyHeading, QWidget* parent = nullptr);

    const std::vector<ToolInstructionToken>& tokens() const { return tokens_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont tokenFont() const;
    QSizeF tokenSize(const ToolInstructionToken& token) const;

    std::vector<ToolInstructionToken> tokens_;
    bool heading_;
};

// The popup of the instruction buttons, 290 wide: the title, the shortcut
// badge and the close control, then one row per gesture. It follows the
// theme while open.
class ToolInstructionsPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int popupWidth = 290;

    ToolInstructionsPopup(ToolInstructionContent content, std::function<void()> dismiss, QWidget* parent = nullptr);

    const ToolInstructionContent& content() const { return content_; }
    QLabel* title() const { return title_; }
    QLabel* badge() const { return badge_; }
    QAbstractButton* closeButton() const { return close_; }
    // The explanation labels, in row order.
    const std::vector<QLabel*>& actions() const { return actions_; }

private:
    void applyTheme();

    ToolInstructionContent content_;
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QAbstractButton* close_ = nullptr;
    std::vector<QLabel*> actions_;
};

// The round "?" button: controlFill with a secondary glyph while closed,
// accent with an on-accent glyph while its popup is shown. A click toggles
// the popup; the popup stays until the close control, another click or its
// window going away.
class InstructionsButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Metrics {
        double circle;
        double glyph;
        QSize frame;
        Qt::Alignment alignment;
    };

    InstructionsButton(Metrics metrics, PopoverEdge edge, Scheduler& scheduler, QWidget* parent = nullptr);
    ~InstructionsButton() override;

    bool isPresented() const { return presented_; }
    void setPresented(bool presented);
    // The popup shown now, if any.
    ToolInstructionsPopup* popup() const;
    PersistentPopover& popover() const { return *popover_; }

    QSize sizeHint() const override { return metrics_.frame; }

protected:
    // The popup's content, built each time it opens; none draws no button.
    virtual std::optional<ToolInstructionContent> instructionContent() const = 0;
    QRectF circleRect() const;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    Metrics metrics_;
    bool presented_ = false;
    PersistentPopover* popover_ = nullptr;
};

// The help button beside a panel's title: nothing at all (no circle, no
// click) for a title without instructions.
class PanelInstructionsButton : public InstructionsButton {
    Q_OBJECT
public:
    PanelInstructionsButton(
        const QString& panelTitle, PopoverEdge arrowEdge, Scheduler& scheduler, QWidget* parent = nullptr);

    bool hasContent() const { return hasContent_; }
    QSize sizeHint() const override;

protected:
    std::optional<ToolInstructionContent> instructionContent() const override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string title_;
    bool hasContent_;
};

} // namespace ferno
