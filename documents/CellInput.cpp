/*
 * Decides, without the editor widget, what the line grid's cell editor does with a typed price or
 * quantity. onEnter stops at its first failed check in a fixed order (empty, not a number,
 * negative), while onLeave runs its two checks independently so both refusals can be shown
 * together. beyondMax belongs after onLeave has passed, and lineAmount gives the amount text
 * written when a value is committed.
 */
#include "documents/CellInput.h"

#include "core/Format.h"
#include "core/Money.h"
#include "core/engine/StockEngine.h"

#include <cmath>

namespace vrmx::documents::cell {

namespace {

// Every refusal from these checks shares the title "输入错误" and the exclamation icon, with an empty
// last field.
Refusal inputError(const QString& text)
{
    return {text, QStringLiteral("输入错误"), MsgIcon::Exclamation, QString()};
}

} // namespace

Refusal notANumber()
{
    return inputError(QStringLiteral("请输入正确的数值！"));
}

bool isNumber(const QString& text)
{
    return fmt::isNumberText(text);
}

EnterOutcome onEnter(const QString& text, bool negativesAllowed)
{
    EnterOutcome o;
    // Empty text is not refused here. The editor shows "0" and stays open, where onLeave would
    // turn "" into "0" and check it.
    if (text.isEmpty()) {
        o.step = EnterOutcome::Step::StayWithZero;
        return o;
    }
    double v = 0;
    if (!fmt::parseNumber(text, &v)) {
        o.step = EnterOutcome::Step::Refuse;
        o.message = notANumber();
        o.selectAll = true;
        return o;
    }
    // The sign is checked only once the text parses, so Enter gives at most one refusal. Only the
    // parse failure asks for the text to be selected.
    if (v < 0 && !negativesAllowed) {
        o.step = EnterOutcome::Step::Refuse;
        o.message = negativeRefusal();
        return o;
    }
    o.step = EnterOutcome::Step::Leave;
    return o;
}

LeaveOutcome onLeave(const QString& text, bool negativesAllowed)
{
    LeaveOutcome o;
    o.text = text.isEmpty() ? QStringLiteral("0") : text;
    // Neither check returns early, so the messages come in a fixed order: not a number first, then
    // negative.
    if (!isNumber(o.text)) {
        o.cancel = true;
        o.selectAll = true;
        o.messages.push_back(notANumber());
    }
    // "-3x" is no number and negative too: both are said.
    if (!negativesAllowed && fmt::leadingNumber(o.text) < 0) {
        o.cancel = true;
        o.messages.push_back(negativeRefusal());
    }
    return o;
}

std::optional<Refusal> beyondMax(int row, std::optional<double> price, std::optional<double> quantity)
{
    // A value counts only when it is present and finite. A missing, NaN or infinite price or
    // quantity skips its check rather than being refused.
    const auto number = [](const std::optional<double>& v) { return v && std::isfinite(*v); };
    if (number(price) && !Money::amount(*price))
        return inputError(engine::lineBeyondMaxText(row, QStringLiteral("单价")));
    if (number(price) && number(quantity) && !Money::amount(*price * *quantity))
        return inputError(engine::lineBeyondMaxText(row, QStringLiteral("金额")));
    return std::nullopt;
}

std::optional<QString> lineAmount(std::optional<double> price, std::optional<double> quantity)
{
    // The product is tested again because two finite factors can overflow, e.g. 1e200 × 1e200
    // gives infinity, which yields nullopt rather than number text.
    if (!price || !quantity || !std::isfinite(*price) || !std::isfinite(*quantity))
        return std::nullopt;
    const double amount = *price * *quantity;
    if (!std::isfinite(amount))
        return std::nullopt;
    return fmt::plain(amount);
}

} // namespace vrmx::documents::cell
