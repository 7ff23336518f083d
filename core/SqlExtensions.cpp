#include "core/SqlExtensions.h"

#include "core/Decimal.h"
#include "core/Format.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace vrmx {

namespace {

UCollator* pinyinCollator()
{
    static UCollator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("zh", &status);
        if (U_FAILURE(status))
            c = nullptr;
        return c;
    }();
    return collator;
}

int comparePinyin(void*, int n1, const void* a, int n2, const void* b)
{
    const auto* s1 = static_cast<const UChar*>(a);
    const auto* s2 = static_cast<const UChar*>(b);
    if (UCollator* c = pinyinCollator()) {
        switch (ucol_strcoll(c, s1, n1 / 2, s2, n2 / 2)) {
        case UCOL_LESS:
            return -1;
        case UCOL_GREATER:
            return 1;
        default:
            break;
        }
    }
    // Equal for the collator (or no collator): fall back to code point order
    // so that the order is total and stable.
    return QStringView(reinterpret_cast<const char16_t*>(s1), n1 / 2)
        .compare(QStringView(reinterpret_cast<const char16_t*>(s2), n2 / 2));
}

void pinyinKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const UChar*>(sqlite3_value_text16(argv[0]));
    const int len = sqlite3_value_bytes16(argv[0]) / 2;
    UCollator* c = pinyinCollator();
    if (!c) {
        sqlite3_result_blob(ctx, text, len * 2, SQLITE_TRANSIENT);
        return;
    }
    std::vector<uint8_t> key(size_t(len) * 4 + 16);
    int need = ucol_getSortKey(c, text, len, key.data(), int(key.size()));
    if (need > int(key.size())) {
        key.resize(size_t(need));
        need = ucol_getSortKey(c, text, len, key.data(), int(key.size()));
    }
    // The key ends in a zero byte; keep the text after it so that texts the
    // collator holds equal still sort apart.
    std::vector<uint8_t> blob(key.begin(), key.begin() + need);
    blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(text),
                reinterpret_cast<const uint8_t*>(text) + len * 2);
    sqlite3_result_blob(ctx, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
}

void format2(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = fmt::f2(sqlite3_value_double(argv[0])).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// vrmx_dsum: the sum of the decimals the numbers stand for. A report sums
// hundreds of thousands of figures, so the running sum is a count of
// 10^-scale in 64 bits while the figures fit: a figure of at most `scale`
// decimals is added after one multiplication and one check; one with more
// decimals raises the scale. A sum beyond 64 bits goes on as a Decimal (held
// by pointer: its 128-bit count wants more alignment than the aggregate
// context promises). SQLite calls the final step once for every group it
// began, also when a statement is reset.
struct DecimalSumState {
    bool any;
    int scale;
    std::int64_t units;
    Decimal* wide;
};

constexpr double kPow10[]
    = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18 };
constexpr int kMaxNarrowScale = 18;

// Adds m × 10^-places to the narrow sum; false when it no longer fits.
bool addNarrow(DecimalSumState& st, std::int64_t m, int places)
{
    if (places > kMaxNarrowScale)
        return false;
    if (places > st.scale) {
        if (__builtin_mul_overflow(st.units, fmt::kPowersOfTen[places - st.scale], &st.units))
            return false;
        st.scale = places;
    }
    std::int64_t add = 0;
    if (st.scale - places > kMaxNarrowScale || __builtin_mul_overflow(m, fmt::kPowersOfTen[st.scale - places], &add))
        return false;
    return !__builtin_add_overflow(st.units, add, &st.units);
}

void decimalSumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    auto* st = static_cast<DecimalSumState*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSumState)));
    if (!st) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!st->any)
        *st = { true, 2, 0, nullptr };
    if (st->wide) {
        *st->wide += type == SQLITE_INTEGER ? Decimal::ofUnits(sqlite3_value_int64(argv[0]), 0)
                                            : Decimal::of(sqlite3_value_double(argv[0]));
        return;
    }
    const DecimalSumState before = *st;
    if (type == SQLITE_INTEGER) {
        if (addNarrow(*st, sqlite3_value_int64(argv[0]), 0))
            return;
    } else {
        const double x = sqlite3_value_double(argv[0]);
        // The common case: a figure of at most `scale` decimals.
        const double y = x * kPow10[st->scale];
        if (std::fabs(y) < 1e15) {
            const double r = std::nearbyint(y);
            if (r / kPow10[st->scale] == x && !__builtin_add_overflow(st->units, std::int64_t(r), &st->units))
                return;
        }
        Decimal15 d;
        if (decimal15(x, &d) && addNarrow(*st, d.mantissa, -d.exponent))
            return;
    }
    // Beyond 64 bits: the sum so far, exactly, and the figure on top.
    *st = before;
    st->wide = new Decimal(Decimal::ofUnits(st->units, st->scale));
    *st->wide += type == SQLITE_INTEGER ? Decimal::ofUnits(sqlite3_value_int64(argv[0]), 0)
                                        : Decimal::of(sqlite3_value_double(argv[0]));
}

void decimalSumFinal(sqlite3_context* ctx)
{
    auto* st = static_cast<DecimalSumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->any) {
        sqlite3_result_null(ctx);
        return;
    }
    if (st->wide) {
        sqlite3_result_double(ctx, st->wide->toDouble());
        delete st->wide;
        st->wide = nullptr;
        return;
    }
    sqlite3_result_double(ctx, Decimal::ofUnits(st->units, st->scale).toDouble());
}

} // namespace

void registerSqlExtensions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_collation_v2(db, "vrmx_pinyin", SQLITE_UTF16, nullptr, comparePinyin, nullptr);
    sqlite3_create_function_v2(db, "vrmx_pinyin_key", 1, flags, nullptr, pinyinKey, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "vrmx_fmt2", 1, flags, nullptr, format2, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "vrmx_dsum", 1, flags, nullptr, nullptr, decimalSumStep, decimalSumFinal, nullptr);
}

} // namespace vrmx
