#pragma once

// The text tool's settings row: font picker, size, tracking, leading,
// horizontal and vertical alignment, quarter turns, "Flatten" and the font
// import button. It keeps nothing of its own: every redraw reads the active
// text layer of its own document through its own tool manager, so undo,
// layer switches and edits on the canvas show at once, and its edits never
// reach another open document. Font, size, spacing, rotation and flattening
// go through the document's text tool; the alignments are commands of their
// own ("Align text").

#include "base/Signal.h"
#include "model/PixelColor.h"
#include "model/TextContent.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace ferno {

class EditorSession;
class FontManager;
class InlineColorSwatch;
class Scheduler;
class ScrubField;
class StyledDropdown;
class ToolManager;
struct ToolOptionsRowContext;

class TextToolOptions : public QWidget {
    Q_OBJECT
public:
    TextToolOptions(EditorSession& session, ToolManager& tools, FontManager& fonts, Scheduler& scheduler,
        QWidget* parent = nullptr);
    // The bar's row: its document and tool manager, the shared font library.
    explicit TextToolOptions(const ToolOptionsRowContext& context);
    ~TextToolOptions() override;

    // The text object of the active layer when that is a text layer.
    std::optional<TextContent> activeTextContent() const;
    // Its first run's font name, else the default font's.
    std::string currentFontName() const;

    // The colour of the active text layer's first run, else the foreground.
    PixelColor textColor() const;

    StyledDropdown* fontPicker() const { return picker_; }
    InlineColorSwatch* colorSwatch() const { return color_; }
    ScrubField* sizeField() const { return size_; }
    ScrubField* trackingField() const { return tracking_; }
    ScrubField* leadingField() const { return leading_; }
    const std::array<QToolButton*, 3>& horizontalButtons() const { return horizontal_; }
    const std::array<QToolButton*, 3>& verticalButtons() const { return vertical_; }
    QWidget* verticalGroup() const { return verticalGroup_; }
    QToolButton* rotateLeftButton() const { return rotateLeft_; }
    QToolButton* rotateRightButton() const { return rotateRight_; }
    QPushButton* flattenButton() const { return flatten_; }
    QToolButton* importButton() const { return import_; }

    // Reads everything again (the owners' changes call it).
    void refresh();

private:
    template <class Edit> void withTextTool(Edit edit);
    void rebuildFontPicker();
    void chooseFont(int index);
    void importFont();
    QToolButton* iconButton(const char* icon, const char* help, QWidget* parent);

    EditorSession& session_;
    ToolManager& tools_;
    FontManager& fonts_;
    Scheduler& scheduler_;
    StyledDropdown* picker_ = nullptr;
    InlineColorSwatch* color_ = nullptr;
    // The colour picked while the swatch's picker is open: applied once,
    // as one step, when it closes.
    std::optional<PixelColor> pickedColor_;
    std::vector<std::string> pickerNames_;
    ScrubField* size_;
    ScrubField* tracking_;
    ScrubField* leading_;
    std::array<QToolButton*, 3> horizontal_ {};
    std::array<QToolButton*, 3> vertical_ {};
    QWidget* verticalGroup_;
    QToolButton* rotateLeft_;
    QToolButton* rotateRight_;
    QPushButton* flatten_;
    QToolButton* import_;
    bool refreshing_ = false;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
