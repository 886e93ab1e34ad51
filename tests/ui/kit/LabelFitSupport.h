#pragma once

#include "ui/kit/PixelSlider.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace ferno::test {

// The texts shown cut under `root`: a label or button whose text is wider
// than its place, an empty field's placeholder wider than the field, or a
// slider caption shortened without a tooltip. A word-
// wrapped label, an elided text with the full one as tooltip, and hidden
// widgets pass.
inline QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty()) continue;
        if (Qt::mightBeRichText(label->text())) continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (needed > label->contentsRect().width() + 1) cut << label->text();
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(root) || button->text().isEmpty()) continue;
        if (button->width() + 1 < button->minimumSizeHint().width() && button->toolTip().isEmpty())
            cut << button->text();
    }
    for (const QLineEdit* field : root->findChildren<QLineEdit*>()) {
        if (!field->isVisibleTo(root) || !field->text().isEmpty() || field->placeholderText().isEmpty()) continue;
        // The text area leaves the frame and the line edit's own side margins.
        const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText()) + 8;
        if (needed > field->contentsRect().width()) cut << field->placeholderText();
    }
    for (const PixelSlider* slider : root->findChildren<PixelSlider*>()) {
        if (!slider->isVisibleTo(root) || slider->labelWidth() == 0) continue;
        const QString shown = slider->shownLabel();
        if (shown.endsWith(QChar(0x2026)) && slider->toolTip().isEmpty()) cut << shown;
    }
    return cut;
}

} // namespace ferno::test
