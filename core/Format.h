#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <cstdint>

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

// Parses a number typed by the user; accepts surrounding blanks. False for
// anything that is not a finite number (empty text included).
bool parseNumber(const QString& text, double* out);

// Whether a text is a number as parseNumber reads one: blanks around (any
// space of Unicode), a sign, digits with at most one decimal point (at least
// one digit), an exponent, and a finite value. Reads the characters only (no
// conversion but near the ends of a double's range), for the grids that ask
// it of every cell: a number stands to the right and shows whole.
bool isNumberText(QStringView text);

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
