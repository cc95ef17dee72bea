// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "widgets/ClickableLabel.h"

namespace {

// Qt reports a dialog as a dialog but never says that it is modal.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QDialog* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    // Built on the base state, so the usual flags stay, and isModal() is asked at each query, so a
    // dialog shown first without and later with modality is reported as it is now.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }
};

// A clickable label: a button whose press does what a click does; checked while chosen.
class ClickableLabelAccessible : public QAccessibleWidget {
public:
    explicit ClickableLabelAccessible(ClickableLabel* label)
        : QAccessibleWidget(label, QAccessible::Button) {}

    // The checkable flag is set even while the label is not chosen; a reader can then say "not
    // checked" instead of naming a plain button. IsChosen() is read at each query, so nothing here
    // has to be kept in step with the label.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Label()->IsChosen();
        return state;
    }

    // The press comes first, ahead of the actions the base class offers, and doAction() must
    // answer the same name.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            // A request from a screen reader does not come as a mouse event, so Qt does not hold
            // it back from a disabled widget; this test does. The press counts as handled either
            // way and is not passed on to the base class.
            if (Label()->isEnabled()) Label()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    // The cast holds because Factory makes this interface only when asked for the class name
    // "ClickableLabel".
    ClickableLabel* Label() const { return static_cast<ClickableLabel*>(widget()); }
};

// The read-only result box. Qt's own interface of a text edit leaves the paragraph break out of
// every line (at the break it answers the line before it again, without the break), so a reader
// moving by lines skips it; here each line runs up to the start of the next one, break included.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyTextAccessible(QTextEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the text part lies at another address than the
        // object itself, and the caller takes the void pointer as a QAccessibleTextInterface. A
        // bare `this` would give it the wrong one.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        // The value is the whole text, with breaks as line feeds; name, description and the rest
        // come from the base class.
        if (t == QAccessible::Value) return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // Selection and caret: the box's own cursor.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        // The box has at most one selection, so an index other than 0 answers the empty range 0 to
        // 0. The start is the smaller offset, whichever end the caret is at.
        const QTextCursor cursor = Edit()->textCursor();
        const bool has = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = has ? cursor.selectionStart() : 0;
        *endOffset = has ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return Edit()->textCursor().hasSelection() ? 1 : 0; }
    // With room for one selection only, adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) return;
        // textCursor() gives a copy, so the change shows only once it is set back. Clearing drops
        // the anchor and leaves the caret where it is.
        QTextCursor cursor = Edit()->textCursor();
        cursor.clearSelection();
        Edit()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        // The caret ends up at endOffset, as Range puts the anchor at the start; offsets outside
        // the text are clamped there.
        Edit()->setTextCursor(Range(startOffset, endOffset));
    }
    int cursorPosition() const override { return Edit()->textCursor().position(); }
    void setCursorPosition(int position) override {
        Edit()->setTextCursor(Range(position, position));
    }

    // The replacement swaps one character for one, so offsets into the returned string still match
    // positions in the document.
    QString text(int startOffset, int endOffset) const override {
        // Paragraph breaks read as the line feed screen readers expect.
        return Range(startOffset, endOffset)
            .selectedText()
            .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    // Qt counts the paragraph end that closes each document, even an empty one. Without it "170"
    // has 3 characters, not 4, and an empty box has 0.
    int characterCount() const override { return Edit()->document()->characterCount() - 1; }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        // Characters, words and the other units go to Qt's default, which works on text() and
        // characterCount() of this class; only lines need the layout.
        if (type != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
        }
        const int start = LineAt(offset).first;
        if (start == 0) return Nothing(startOffset, endOffset);
        return LineText(LineAt(start - 1), startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        if (type != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        }
        return LineText(LineAt(offset), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        if (type != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
        }
        // The end of a line is the start of the next, so it can be looked up directly. In "ab\ncd"
        // offset 1 has the end 3, and LineAt(3) gives "cd"; from offset 4 the end is 5, the
        // character count, and nothing follows.
        const int end = LineAt(offset).second;
        if (end >= characterCount()) return Nothing(startOffset, endOffset);
        return LineText(LineAt(end), startOffset, endOffset);
    }

    QRect characterRect(int offset) const override {
        const QTextCursor at = Range(offset, offset);
        // cursorRect() gives a caret in viewport coordinates; it supplies the place and height,
        // and the width comes from the character's advance. A break or the end of the text has no
        // glyph and gets 1 pixel, as does a character with no advance, so the rectangle is never
        // empty in width.
        QRect rect = Edit()->cursorRect(at);
        const QString character = text(offset, offset + 1);
        const int width = character.isEmpty() || character == QLatin1String("\n")
                              ? 1
                              : Edit()->fontMetrics().horizontalAdvance(character);
        rect.setWidth(std::max(1, width));
        return QRect(Edit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = Edit()->viewport()->mapFromGlobal(point);
        // Needed because cursorForPosition() answers the nearest position even for a point outside
        // the box.
        if (!Edit()->viewport()->rect().contains(local)) return -1;
        return Edit()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Both rectangles are relative to the visible part, so a negative top is the distance to
        // scroll back.
        const QRect from = Edit()->cursorRect(Range(startIndex, startIndex));
        const QRect to = Edit()->cursorRect(Range(endIndex, endIndex));
        QScrollBar* bar = Edit()->verticalScrollBar();
        const int height = Edit()->viewport()->height();
        if (from.top() < 0) {
            bar->setValue(bar->value() + from.top());
        } else if (to.bottom() > height) {
            // Scrolls just far enough to show the end, but never so far that the start leaves at
            // the top. With a height of 100, a start at 80 and an end at 130 it moves by 30; with
            // the end at 250 it moves by 80, and the start stands at the top edge.
            bar->setValue(bar->value() + std::min(from.top(), to.bottom() - height));
        }
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // One font and one colour for the whole box.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        const QFont font = Edit()->font();
        const QColor ink = Edit()->palette().color(QPalette::Text);
        return QStringLiteral("font-family:\"%1\";font-size:%2pt;color:rgb(%3,%4,%5);")
            .arg(font.family())
            .arg(font.pointSizeF())
            .arg(ink.red())
            .arg(ink.green())
            .arg(ink.blue());
    }

private:
    QTextEdit* Edit() const { return static_cast<QTextEdit*>(widget()); }

    // Makes a cursor of its own, so the user's caret and selection stay untouched until a caller
    // sets it in the box. Both ends are clamped, since setPosition() ignores a position outside
    // the document and would leave the cursor where it was. Equal ends give a bare caret.
    QTextCursor Range(int start, int end) const {
        const int count = characterCount();
        QTextCursor cursor(Edit()->document());
        cursor.setPosition(std::clamp(start, 0, count));
        cursor.setPosition(std::clamp(end, 0, count), QTextCursor::KeepAnchor);
        return cursor;
    }

    // The line holding `offset`: from its start to the start of the next line, so the break
    // that ends a paragraph belongs to its last line. A paragraph not laid out yet (the box
    // hidden) counts as one line.
    std::pair<int, int> LineAt(int offset) const {
        const int count = characterCount();
        offset = std::clamp(offset, 0, count);
        // The offset just after the last character is valid too: it finds the last paragraph, so a
        // caret at the end of the text still has a line.
        const QTextBlock block = Edit()->document()->findBlock(offset);
        if (!block.isValid()) return {count, count};
        const int blockStart = block.position();
        int start = blockStart;
        // The length of a block includes its break. This is the end for an unwrapped paragraph and
        // for the last line of a wrapped one.
        int end = blockStart + block.length();
        const QTextLayout* layout = block.layout();
        if (layout && layout->lineCount() > 0) {
            // The layout counts from the start of its paragraph, hence the subtraction here and
            // the additions below. Take a paragraph at 10 with length 21 whose second line starts
            // at 12: offset 15 gives 10 to 22, offset 25 gives 22 to 31.
            QTextLine line = layout->lineForTextPosition(offset - blockStart);
            if (!line.isValid()) line = layout->lineAt(layout->lineCount() - 1);
            start = blockStart + line.textStart();
            if (line.lineNumber() + 1 < layout->lineCount()) {
                end = blockStart + layout->lineAt(line.lineNumber() + 1).textStart();
            }
        }
        // The last block's length also counts the closing paragraph end, which is not part of the
        // text: for "170" the block ends at 4 and the line at 3.
        return {start, std::min(end, count)};
    }

    QString LineText(std::pair<int, int> line, int* startOffset, int* endOffset) const {
        *startOffset = line.first;
        *endOffset = line.second;
        return text(line.first, line.second);
    }

    // Offsets of -1 tell "no such line" apart from an empty line, whose start and end are equal
    // and not negative.
    QString Nothing(int* startOffset, int* endOffset) const {
        *startOffset = -1;
        *endOffset = -1;
        return QString();
    }
};

// A single-line text box. Qt's own interface answers every attribute run with an empty range
// (start and end both at the offset asked), and Orca, which reads a line as its runs, then
// drops the last character: "170" was read "17".
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Each cast leads to a different base part of the object, so the two pointers are not
        // interchangeable.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit()->isReadOnly();
        state.editable = !Edit()->isReadOnly();
        // Every echo mode but Normal counts as a password, including the one that shows nothing.
        state.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Shown();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // QLineEdit::setText() also works on a read-only box, so the refusal has to be made here.
        if (!Edit()->isReadOnly()) Edit()->setText(text);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        // Without a selection Qt answers -1 for the start; the test turns that into the empty
        // range 0 to 0.
        const bool has = selectionIndex == 0 && Edit()->hasSelectedText();
        *startOffset = has ? Edit()->selectionStart() : 0;
        *endOffset = has ? Edit()->selectionEnd() : 0;
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        const int start = Clamp(startOffset);
        // QLineEdit takes a start and a length, not two ends. For "170", 1 to 9 is clamped to 1 to
        // 3 and selects 2 characters, "70".
        Edit()->setSelection(start, Clamp(endOffset) - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(Clamp(position)); }

    QString text(int startOffset, int endOffset) const override {
        const int start = Clamp(startOffset);
        // The lower bound of 0 matters: mid() takes the length -1 as "up to the end", so the
        // backward range 2 to 1 of "170" would read "0" instead of nothing.
        return Shown().mid(start, std::max(0, Clamp(endOffset) - start));
    }
    int characterCount() const override { return int(Edit()->text().size()); }

    QRect characterRect(int offset) const override {
        // From the caret, the one position Qt tells, by the advances of the characters between.
        const QString shown = Shown();
        const int at = Clamp(offset);
        // The caret rectangle already accounts for margins and sideways scrolling. With the caret
        // at 3 in "170", the left edge of offset 1 is the caret's x less the width of "70".
        const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(Edit()->font());
        const int caretAt = Edit()->cursorPosition();
        const int left =
            at >= caretAt ? caret.x() + metrics.horizontalAdvance(shown.mid(caretAt, at - caretAt))
                          : caret.x() - metrics.horizontalAdvance(shown.mid(at, caretAt - at));
        const int width = at < shown.size() ? metrics.horizontalAdvance(shown.at(at)) : 1;
        const QRect local(left, caret.y(), std::max(1, width), caret.height());
        return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = Edit()->mapFromGlobal(point);
        // As cursorPositionAt() answers the nearest position for a point outside as well, such
        // points are sorted out first.
        if (!Edit()->rect().contains(local)) return -1;
        return Edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The boxes hold a few characters; the caret keeps them in view.
        Q_UNUSED(startIndex);
        Q_UNUSED(endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // One font and one colour for the whole text.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        const QFont font = Edit()->font();
        const QColor ink = Edit()->palette().color(QPalette::Text);
        return QStringLiteral(
                   "font-family:\"%1\";font-size:%2pt;font-weight:%3;color:rgb(%4,%5,%6);")
            .arg(font.family())
            .arg(font.pointSizeF())
            .arg(font.bold() ? 700 : 400)
            .arg(ink.red())
            .arg(ink.green())
            .arg(ink.blue());
    }

    // Typed in through the screen reader: as Qt's own interface, the text is set whole; the
    // box's limit on its length holds, and a read-only box takes nothing.
    void deleteText(int startOffset, int endOffset) override {
        const int start = Clamp(startOffset);
        // Works on a copy of the real text, not on Shown(), so mask characters can never be
        // written back into a password box. Deleting 1 to 2 from "170" leaves "10"; a backward
        // range removes nothing.
        Replace(Edit()->text().remove(start, std::max(0, Clamp(endOffset) - start)));
    }
    void insertText(int offset, const QString& text) override {
        // Clamped because QString::insert() past the end would fill the gap with spaces.
        Replace(Edit()->text().insert(Clamp(offset), text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        const int start = Clamp(startOffset);
        // An empty range replaces nothing and so inserts the text at its start.
        Replace(Edit()->text().replace(start, std::max(0, Clamp(endOffset) - start), text));
    }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    // The upper limit is the length itself, since the position after the last character is a valid
    // place for the caret.
    int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // What the box shows: for a password box not the text itself.
    QString Shown() const {
        return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : Edit()->displayText();
    }
    // The one way in for all three edits, so the read-only rule holds for each. Setting the whole
    // text also moves the caret to the end and drops the selection.
    void Replace(const QString& text) {
        if (!Edit()->isReadOnly()) Edit()->setText(text);
    }
};

// The announcer's role; what it says is its name and description.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

// Qt asks with the object's own class name first and then with each base class in turn, so a class
// derived from QDialog or QLineEdit is matched here by its base. A null answer passes the question
// on to the next factory or base class. Qt keeps and deletes the interface returned.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("ClickableLabel")) {
        return new ClickableLabelAccessible(static_cast<ClickableLabel*>(w));
    }
    if (className == QLatin1String("Announcer")) return new AnnouncerAccessible(w);
    if (className == QLatin1String("QDialog")) {
        return new DialogAccessible(static_cast<QDialog*>(w));
    }
    // A plain widget as a top-level window is the program's main window: a frame, where Qt
    // would report a filler.
    if (className == QLatin1String("QWidget") && w->isWindow() &&
        !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)) {
        return new QAccessibleWidget(w, QAccessible::Window);
    }
    if (className == QLatin1String("QLineEdit")) {
        return new LineEditAccessible(static_cast<QLineEdit*>(w));
    }
    // An editable box is left to Qt's own interface, as the one here offers no editing.
    if (className == QLatin1String("QTextEdit") && static_cast<QTextEdit*>(w)->isReadOnly()) {
        return new ReadOnlyTextAccessible(static_cast<QTextEdit*>(w));
    }
    return nullptr;
}

}  // namespace

// To be called once the QApplication exists, as its construction installs Qt's widget factory and
// the later one is asked first. The static makes further calls harmless: the factory is installed
// on the first one only.
void InstallAccessibleInterfaces() {
    // Qt asks the factories installed last first, so these come before its own.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
