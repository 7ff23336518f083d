#pragma once

// A message a service returns or throws for the window to show (Refusal,
// RefusalError): its exact text, title, icon and the control to focus.

#include <QString>
#include <stdexcept>

namespace vrmx {

// The icon of a message box, named without reference to any widget toolkit.
enum class MsgIcon { None, Information, Exclamation, Critical, Question };

// A refusal the user must be told about: the exact text, the title of the
// message box, its icon and, where the window should put the focus
// afterwards, the name of that control.
struct Refusal {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Exclamation;
    QString focus;
};

// "不能输入负值！" under "输入错误" with the exclamation icon: a negative number
// where none is taken, in the same words wherever it is met (the cell
// editors, the goods editor, the assembly's quantity and the save).
inline Refusal negativeRefusal(const QString& focus = QString())
{
    return { QStringLiteral("不能输入负值！"), QStringLiteral("输入错误"), MsgIcon::Exclamation, focus };
}

// A refusal raised where returning it is not possible (deep inside a service).
class RefusalError : public std::runtime_error {
public:
    explicit RefusalError(Refusal r)
        : std::runtime_error(r.text.toStdString()), m_refusal(std::move(r)) {}
    const Refusal& refusal() const { return m_refusal; }
private:
    Refusal m_refusal;
};

} // namespace vrmx
