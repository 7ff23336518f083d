#pragma once

// Numbers and dates as text: the one reader of number text (parseNumber,
// isNumberText, leadingNumber), the one display rounding (half away from zero
// on the value's 15-digit form) and the fixed 'YYYY-MM-DD' dates.

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace vrmx::fmt {

// "0.00": two decimals, half away from zero, taken from the value's
// 15-significant-digit decimal form (2.675 → "2.68", 3 × 2.125 → "6.38");
// a value that rounds to zero shows "0.00", never "-0.00".
QString f2(double value);

// |value| rounded half away from zero to `decimals` places, taken from its
// 15-significant-digit decimal form, working on digits so that binary
// residues cannot tip a tie: the integer digits without leading zeros (empty
// below 1) and exactly `decimals` decimal digits. The one rounding behind f2
// and the printouts' number formats; both parts are empty for a value that is
// no finite number.
struct RoundedDigits {
    QString whole;
    QString fraction;
    bool isZero() const; // every digit kept is 0
};
RoundedDigits roundedDigits(double value, int decimals);

// The rounding of roundedDigits without its text, for a value whose 15-digit
// decimal is found quickly (10^-4 ≤ |value| < 10^15, or 0): |value| as a
// count of 10^-decimals (0 … 9 decimals), its sign, and whether the decimal
// has no more places than that (nothing was rounded off). False when only
// the slow way can tell.
bool roundedUnits(double value, int decimals, std::int64_t* units, bool* negative, bool* exact = nullptr);

// 10^0 … 10^18, for the displays that work on counts of decimals.
inline constexpr std::int64_t kPowersOfTen[] = { 1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
    100000000LL, 1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
    1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL };

// The digits of `magnitude` (≥ 0) with a point before the last `decimals` of
// them and a minus in front when `negative` ("-123.45", "0.05", "7"): the
// text the displays write by hand.
QString pointedDigits(std::int64_t magnitude, int decimals, bool negative);

// The same texts written backwards into a buffer of kDigitsRoom characters
// that ends at `end`; they return where the text begins. writeQuickly writes
// f2's text (decimals 2) or plain's (decimals -1) when the value's decimal is
// found quickly, else nothing (nullptr).
inline constexpr int kDigitsRoom = 48;
char16_t* writePointedDigits(char16_t* end, std::int64_t magnitude, int decimals, bool negative);
char16_t* writeQuickly(char16_t* end, double value, int decimals);

// A number as plain text: up to 15 significant digits, no trailing zeros, no
// exponent for everyday magnitudes ("7.5", "12", "-0.25").
QString plain(double value);

// What a number is, for every reader of number text in the program (the
// cell editors, the saves' and the goods editor's checks, Money::parse, the
// grids that put figures to the right and show them whole): blanks around it
// (ASCII ones and every other space of Unicode, as QString::trimmed() takes
// them), an optional sign, ASCII digits with at most one "." (at least one
// digit) and an optional exponent, "e" or "E" with an optional sign and its
// digits. A sign is "+", "-" or the minus "−" (U+2212) that text pasted from
// a word processor or a web page carries; "−" reads as "-" in both places.
// The value is converted without the user's locale and must be a finite
// double: beyond a double's range either way (1e500, 1e-500) is no number.
// These readers are the one definition of it.

// The whole text is a number: its value. False for anything else (the empty
// text included); `out` is then left alone.
bool parseNumber(const QString& text, double* out);

// The same answer as parseNumber, from the characters alone (no conversion
// but near the ends of a double's range, no allocation), for the grids that
// ask it of every cell: a number stands to the right and shows whole.
bool isNumberText(QStringView text);

// The number the text begins with, read as above up to the first character
// that is not its part (an exponent only with its digits: "-2e" is -2); 0
// when it begins with none or its value is no finite double. The cell
// editor's negative check reads "−3x" as -3 with it. For a whole number text,
// the value parseNumber gives.
double leadingNumber(QStringView text);

// The parts of a whole number text as they are written, for a reader that
// works on its digits (Money's exact decimals): its sign, the digits before
// and after the point (either may be empty, not both) and whether an
// exponent follows. nullopt where parseNumber finds no number in the text's
// characters (the range of a double is not looked at).
struct NumberParts {
    bool negative = false;
    QStringView integer;
    QStringView fraction;
    bool exponent = false;
};
std::optional<NumberParts> numberParts(QStringView text);

// The blanks around a number, and the characters it may begin with: a blank,
// a sign, a digit or "."; a text that begins otherwise is no number, which a
// grid may tell from its first character.
inline bool isNumberBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || (c >= 0x80 && QChar::isSpace(c));
}
inline bool isNumberSign(char16_t c)
{
    return c == u'-' || c == u'+' || c == u'\u2212';
}
inline bool mayBeginNumber(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || isNumberSign(c) || isNumberBlank(c);
}

// The dates the program takes, 1900-01-01 to 9999-12-31: a document number
// holds the year in four digits, and the date boxes begin in 1900.
QDate firstDate();
QDate lastDate();
bool isValidDate(const QDate& date);

// Dates are stored as 'YYYY-MM-DD' texts.
QString isoDate(const QDate& date);
// Reads the first ten characters; the usual 'YYYY-MM-DD' is read by hand.
QDate parseIsoDate(const QString& text);
QDate parseIsoDate(QByteArrayView utf8);

} // namespace vrmx::fmt
