#pragma once

// The checks of a typed line cell, without the editor: what Enter and leaving
// the editor do with a typed price or quantity.

#include "core/Refusal.h"

#include <QString>

#include <optional>
#include <vector>

namespace vrmx::documents::cell {

// The checks of the line grid's cell editor, without the editor. A price or
// quantity is typed as text and written into its cell as typed; these
// decide what Enter and leaving the editor do with the text.

// "请输入正确的数值！", title "输入错误", exclamation icon; a negative number is
// refused with negativeRefusal() (core/Refusal.h).
Refusal notANumber();

// The whole text is a number (fmt::isNumberText: blanks around it allowed).
bool isNumber(const QString& text);

// Enter in the editor.
struct EnterOutcome {
    enum class Step {
        StayWithZero,  // the text was empty: the editor shows "0" and stays open
        Refuse,        // `message`; the editor keeps the focus
        Leave,         // the focus goes to the grid (which runs the leaving check)
    };
    Step step = Step::Leave;
    std::optional<Refusal> message;
    bool selectAll = false;  // select the editor's whole text after the message
};
EnterOutcome onEnter(const QString& text, bool negativesAllowed);

// Leaving the editor for another control.
struct LeaveOutcome {
    QString text;                    // the text to keep ("" becomes "0")
    std::vector<Refusal> messages;   // in the order they are shown
    bool cancel = false;             // the focus stays in the editor
    bool selectAll = false;
};
LeaveOutcome onLeave(const QString& text, bool negativesAllowed);

// The check after the leaving check passed: the line's price and its amount
// (price × quantity, where both are numbers) must be amounts the file holds
// (Money::max()). The refusal names the grid's row `row`
// ("第3行的金额超出允许的范围（最大为9999999999999.99）！", title "输入错误");
// the editor keeps the focus and selects its text.
std::optional<Refusal> beyondMax(int row, std::optional<double> price, std::optional<double> quantity);

// The line amount written when a price or quantity is committed: price ×
// quantity as plain number text ("7.5", "0.3"); nullopt when either is
// missing or no number, and the amount cell then keeps what it holds.
std::optional<QString> lineAmount(std::optional<double> price, std::optional<double> quantity);

} // namespace vrmx::documents::cell
