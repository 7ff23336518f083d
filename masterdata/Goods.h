#pragma once

// One goods item loaded, saved and deleted: record, components and opening
// stock with the engine's recomputations, in one transaction, refused in
// Chinese before anything is written.

#include "core/Money.h"
#include "core/Refusal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace vrmx::masterdata {

class RecordLock;

// A row of 货品资料 as the goods editor shows and writes it.
struct GoodsRecord {
    QString code;
    QString barcode;
    QString name;  // 品名规格
    QString category;
    QString unit;
    Money purchasePrice;  // 参考进价
    Money salePrice;      // 参考售价
    Money averageCost;    // 库存均价
    std::optional<double> upperLimit;
    std::optional<double> lowerLimit;
    bool assembled = false;
    QByteArray picture;  // the picture file's bytes; empty: none
    QString defaultWarehouse;
};

// One component of an assembled item (a row of 货品组成 with what the grid shows of it).
struct ComponentLine {
    QString code;
    QString name;
    QString unit;
    double quantity = 0;
};

// The stock of the item in one warehouse.
struct StockLine {
    QString warehouse;
    double quantity = 0;
};

std::optional<GoodsRecord> loadGoods(const QString& code);
// The components of an item, in the order they were written.
std::vector<ComponentLine> loadComponents(const QString& code);
// Opening and current stock per warehouse, as the stock rows hold them.
std::vector<StockLine> openingStock(const QString& code);
std::vector<StockLine> currentStock(const QString& code);

QStringList goodsUnits();
// A category or unit typed into the editor that does not exist yet is added at once.
void addCategoryIfNew(const QString& category);
void addUnitIfNew(const QString& unit);
int goodsInCategory(const QString& category);

// Everything one save of the goods editor writes.
struct GoodsSave {
    std::optional<QString> editCode;  // the item being changed; none: a new item
    GoodsRecord record;               // in edit mode record.code is ignored: codes do not change
    // Rewritten when set (the item is assembled at save time).
    std::optional<std::vector<ComponentLine>> components;
    // Written when set: every warehouse's opening stock (a new item, or after 重设期初库存).
    std::optional<std::vector<StockLine>> stock;
};

// A failed save, with the part of it that failed (each part has its own
// message box) and the database's description. Nothing was written.
class GoodsSaveError : public std::runtime_error {
public:
    enum class Stage { Record, Components, Stock };
    GoodsSaveError(Stage stage, const QString& description);
    Stage stage() const { return m_stage; }
    QString description() const { return m_description; }
    // The title and icon of the message box for this part.
    QString title() const;
    MsgIcon icon() const;

private:
    Stage m_stage;
    QString m_description;
};

// Writes the record, its components and its opening stock, recomputes the
// stock figures, all in one transaction. A new item gets one stock row per
// warehouse listed (opening and current stock as given, opening cost its
// average cost). A changed item with stock given gets each warehouse's opening
// stock rewritten, its current stock and then its average cost recomputed.
// `lock` (the editor's lock on the item) is confirmed inside the transaction.
// Throws RefusalError, with nothing written, for what the file must not
// take: an empty code or name, a text longer than its column, a price or
// cost beyond Money::max(), a limit, stock or component quantity that is no
// number (NaN, ±inf), a component that no goods item has as its code; and
// when the lock was lost. Throws GoodsSaveError when the database refuses
// (a code that exists in any letter case: "货品编码不能重复！").
void saveGoods(const GoodsSave& save, const RecordLock* lock = nullptr);

// Deletes an item with its stock rows and bill of materials, in one
// transaction. Refused ("该货品已有相关业务记录！不能删除！") when a document
// line or product row names it or it is a component of another item.
void deleteGoods(const QString& code);

// The checks of a typed number: not a number gives `notNumberText`, a
// negative one "不能输入负值！" unless negatives are allowed; both under
// "输入错误" with the exclamation icon.
std::optional<Refusal> checkNumber(const QString& text, const QString& notNumberText, bool allowNegative);
// The text for a header field and for a grid cell.
inline const char16_t* const NotANumber = u"请输入正确的数值！";
inline const char16_t* const NotAQuantity = u"请输入正确的数据！";

} // namespace vrmx::masterdata
