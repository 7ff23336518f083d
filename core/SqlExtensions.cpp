#include "core/SqlExtensions.h"

#include "core/Decimal.h"
#include "core/Format.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>
#include <unicode/ucol.h>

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

// vrmx_dsum: the sum of the decimals the numbers stand for. The aggregate
// context holds a pointer to the running Decimal (whose 128-bit count wants
// more alignment than the context promises), made on the first non-Null
// value; SQLite calls the final step once for every group it began.
void decimalSumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    auto** state = static_cast<Decimal**>(sqlite3_aggregate_context(ctx, sizeof(Decimal*)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*state)
        *state = new Decimal();
    if (type == SQLITE_INTEGER)
        **state += Decimal::ofUnits(sqlite3_value_int64(argv[0]), 0);
    else
        **state += Decimal::of(sqlite3_value_double(argv[0]));
}

void decimalSumFinal(sqlite3_context* ctx)
{
    auto** state = static_cast<Decimal**>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !*state) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, (*state)->toDouble());
    delete *state;
    *state = nullptr;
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
