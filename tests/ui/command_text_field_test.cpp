/*
 * Drives a CommandTextField with synthetic keys inside a shown, active window and checks what it
 * reports, what text it holds and whether it keeps the focus. The constructor wires the field's
 * callbacks to counters and a list of texts, then waits until the field has the focus, so a test
 * starts with working key input. Tests then send keys or set text and compare these records with
 * the field's state.
 */
#include "command_text_field.h"
#include "desktop_tools.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace wordlark {
namespace {

// A real window with the field and a button after it, so a Tab that leaked
// through would move the focus away.
class CommandTextFieldTest : public ::testing::Test {
protected:
    CommandTextFieldTest()
    {
        auto* layout = new QVBoxLayout(&window);
        field = new CommandTextField(&window);
        button = new QPushButton(QStringLiteral("next"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        field->setOnTextEdited([this](const QString& text) { edits << text; });
        field->setOnSubmit([this] { ++submits; });
        field->setOnComplete([this] { ++completions; });
        field->setOnCancel([this] { ++cancels; });
        EXPECT_TRUE(test::showAndActivate(window));
        EXPECT_TRUE(test::spinUntil([this] { return field->hasFocus(); }));
    }

    QWidget window;
    // Owned by window as their Qt parent, so nothing here deletes them.
    CommandTextField* field = nullptr;
    QPushButton* button = nullptr;
    QStringList edits;
    int submits = 0;
    int completions = 0;
    int cancels = 0;
};

TEST_F(CommandTextFieldTest, TakesTheFocusOnceOnALaterTurn)
{
    EXPECT_TRUE(field->hasFocus());

    button->setFocus();
    window.hide();
    ASSERT_TRUE(test::showAndActivate(window));
    // A late focus request needs time to run; checked at once, the test would pass with one still
    // queued.
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(button->hasFocus()) << "the field asked for the focus a second time";
}

TEST_F(CommandTextFieldTest, ReportsEveryEdit)
{
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(edits, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
}

TEST_F(CommandTextFieldTest, CommandKeysRunTheirActionOnceAndAreConsumed)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int* counter;
    };
    const Row rows[] = {
        {Qt::Key_Return, Qt::NoModifier, &submits},
        {Qt::Key_Enter, Qt::KeypadModifier, &submits},
        {Qt::Key_Tab, Qt::NoModifier, &completions},
        {Qt::Key_Escape, Qt::NoModifier, &cancels},
    };
    // Submits is shared by Return and Enter and grows over both texts, to 4 in the end, so each
    // click is compared with the count just before it.
    for (const Row& row : rows) {
        for (const QString& text : {QString(), QStringLiteral("greeting")}) {
            SCOPED_TRACE(QTest::toString(row.key));
            field->setText(text);
            const int before = *row.counter;
            QTest::keyClick(field, row.key, row.modifiers);
            EXPECT_EQ(*row.counter, before + 1);
            EXPECT_EQ(field->text(), text);
            EXPECT_TRUE(field->hasFocus());
        }
    }
    // Neither the command keys nor setText count as edits.
    EXPECT_TRUE(edits.isEmpty());
}

TEST_F(CommandTextFieldTest, ATextFromOutsidePutsTheCaretAtTheEnd)
{
    QTest::keyClicks(field, QStringLiteral("re"));
    field->showText(QStringLiteral("report"));
    EXPECT_EQ(field->text(), QStringLiteral("report"));
    EXPECT_EQ(field->cursorPosition(), 6);
    EXPECT_TRUE(edits == QStringList({QStringLiteral("r"), QStringLiteral("re")}));

    // An equal text leaves caret and selection where the user put them.
    field->setSelection(1, 2);
    field->showText(QStringLiteral("report"));
    EXPECT_EQ(field->selectionStart(), 1);
    // Positions 1 and 2 of "report" are "ep"; a caret moved to 6 would have dropped the selection.
    EXPECT_EQ(field->selectedText(), QStringLiteral("ep"));
}

} // namespace
} // namespace wordlark
