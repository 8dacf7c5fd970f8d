// Dialogs shown as Qt message and input boxes.
#pragma once

#include "dialogs.h"

class QWidget;

namespace paginor {

class QtDialogs : public Dialogs {
public:
    // Boxes stand over the program's modal or active window; while there is none, over `parent`
    // when given, else alone.
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    // For the boxes of a window that needs the dialogs before it exists.
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(MessageKind kind, const std::string& caption, const std::string& text) override;
    bool Question(MessageKind kind, const std::string& caption, const std::string& text) override;
    SaveAnswer AskToSave(const std::string& caption, const std::string& text) override;
    std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                     const std::string& defaultText, Echo echo) override;

private:
    QWidget* Owner() const;

    QWidget* parent_;
};

} // namespace paginor
