#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;

namespace wordlark {

class FieldTextField;

// The fields of a prompt being filled in, one row each: the name, dimmed,
// and a text field. Shows what it is given and forwards every key and edit;
// the field that is to have the keyboard gets it.
class PromptFieldsView : public QWidget {
public:
    struct Row {
        std::string name;
        std::string value;
    };
    struct Actions {
        std::function<void(std::size_t index, const QString& text)> edited;
        std::function<void(std::size_t index)> focused;
        std::function<void()> submit;
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void()> cancel;
    };

    explicit PromptFieldsView(Actions actions, QWidget* parent = nullptr);

    // Rebuilds the rows when the names change and keeps their text and
    // caret otherwise; current (-1: none) gets the keyboard.
    void setRows(const std::vector<Row>& rows, long current);
    // The height the rows take.
    int contentHeight() const;
    FieldTextField* field(std::size_t index) const;

private:
    Actions m_actions;
    QGridLayout* m_grid;
    std::vector<std::string> m_names;
    std::vector<QLabel*> m_labels;
    std::vector<FieldTextField*> m_fields;
};

} // namespace wordlark
