#pragma once

// frm货品编辑, one goods item edited.

#include "masterdata/ComponentTarget.h"
#include "masterdata/Goods.h"
#include "masterdata/RecordLock.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vrmx::masterdata::ui {

class CellEditor;

// frm货品编辑: one goods item with its prices, limits, category, unit,
// default warehouse and picture, its components (when it can be assembled)
// and its stock per warehouse. Opened modally by the goods list, centred
// across the screen 1000 twips below its top.
class GoodsEditor : public QDialog, public ComponentTarget {
public:
    enum class Mode { Add, Edit };
    GoodsEditor(Mode mode, const QString& editHP, QWidget* parent = nullptr);
    ~GoodsEditor() override;

    // True after 保存 closed the window: the goods list reloads.
    bool savedAndClosed() const { return m_savedAndClosed; }
    bool QCflag() const { return m_QCflag; }

    // The grid routines of the window.
    void Fill表头();
    void Fill组成明细(const QString& ZZhp);
    void AddHPFckc();
    void Get期初库存();
    void Get当前库存();

    // Loads a picture file into the picture box (what a double click on it
    // does once a file is chosen). Shows the failure and returns false when
    // the file cannot be read as a picture.
    bool loadPicture(const QString& path);
    // Test seam: chooses the picture file instead of the file dialog.
    static std::function<QString(QWidget*)>& pictureChooser();

    // ComponentTarget, for the component pick list.
    QString goodsCode() const override;
    QStringList componentCodes() const override;
    void setCurrentComponent(const QString& code, const QString& name, const QString& unit) override;

    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void firstActivation();
    void showRecord(const GoodsRecord& record);
    void newRecord();
    void setAssembledHeight();
    void showPicture();
    std::optional<Refusal> checkField(int index);
    bool checkBeforeSave();
    bool save();
    void cmdSave_Click();
    void CmdAppend_Click();
    void CmdReset_Click();
    void Command1_Click();
    void Command2_Click();
    void MSF2_DblClick();
    bool gridKeyPress(QTableWidget* grid, const QKeyEvent* key);
    void MSF_Click(int row);
    void Combo1_Validate();
    void Combo1_Click();
    void Image1_DblClick();

    Mode m_mode;
    QString m_editHP;
    bool m_QCflag = false;
    bool m_firstActivation = true;
    bool m_savedAndClosed = false;
    bool m_inMessage = false;
    RecordLock m_lock;
    QByteArray m_picture;

    std::array<QLineEdit*, 8> m_text{};
    QComboBox* m_category;
    QComboBox* m_unit;
    QComboBox* m_warehouse;
    QCheckBox* m_assembled;
    QLabel* m_image;
    QTableWidget* m_stock;
    QTableWidget* m_components;
    CellEditor* m_stockEditor;
    CellEditor* m_componentEditor;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPushButton* m_append;
    QPushButton* m_reset;
    std::array<QWidget*, 4> m_componentArea{};  // the grid, its label, 增行 and 删行
    int m_pickedRow = -1;                       // the component row the last pick wrote
};

} // namespace vrmx::masterdata::ui
