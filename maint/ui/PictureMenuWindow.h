#pragma once

#include <QDialog>
#include <QPixmap>

#include <array>

class QLabel;
class QToolButton;

namespace vrmx::maint::ui {

class PictureMenuWindow;

// A window of three picture buttons in a row, each with its caption under
// it: the launcher frm启动 and the data-path window frm网络设置. Everything
// that differs between the two is its row of pictureMenuForms().
struct PictureMenuForm {
    const char16_t* name;
    const char16_t* caption;
    std::array<const char16_t*, 3> captions; // Label1(0) to Label1(2)
    const char16_t* secondLine; // Label1(3) under Label1(0), or nullptr
    QPixmap (*picture)(int index, int size);
    // Picture1_Click(Index).
    void (*click)(PictureMenuWindow& window, int index);

    QString formName() const { return QString::fromUtf16(name); }
};

const std::array<PictureMenuForm, 2>& pictureMenuForms();

class PictureMenuWindow : public QDialog {
public:
    explicit PictureMenuWindow(const PictureMenuForm& form, QWidget* parent = nullptr);

    QToolButton* picture(int index) const { return m_pictures[index]; }
    QLabel* caption(int index) const { return m_captions[index]; }

    void Picture1_Click(int index);
    // The highlight of a picture button's mouse event: every caption black
    // and plain, then that of `index` blue and bold.
    void highlight(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const PictureMenuForm& m_form;
    std::array<QToolButton*, 3> m_pictures {};
    std::array<QLabel*, 3> m_captions {};
};

} // namespace vrmx::maint::ui
