#include "gui/app/GuiPrompts.h"

#include "gui/app/FormHelpers.h"
#include "gui/app/InfoDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QMessageBox::Icon IconOf(const QString& kind)
{
    if (kind == QLatin1String("warning"))
        return QMessageBox::Warning;
    if (kind == QLatin1String("error"))
        return QMessageBox::Critical;
    if (kind == QLatin1String("confirmation"))
        return QMessageBox::Question;
    return QMessageBox::Information;
}

QMessageBox::StandardButton StandardButtonOf(const QString& caption)
{
    if (caption == QLatin1String("Yes"))
        return QMessageBox::Yes;
    if (caption == QLatin1String("No"))
        return QMessageBox::No;
    if (caption == QLatin1String("Cancel"))
        return QMessageBox::Cancel;
    return QMessageBox::Ok;
}

int ShowStandardMessage(const TPromptRequest& request, QWidget* owner)
{
    QString text = request.text;
    // One break per CR LF, CR or LF: a notice from the vendor comes with CR LF pairs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(IconOf(request.kind), request.caption, text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> buttons;
    for (const QString& caption : request.buttons)
        buttons.append(box.addButton(StandardButtonOf(caption)));
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(request.defaultButton)));
    if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());
    box.adjustSize();
    CentreForm(&box, owner);
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

} // namespace

void TGuiPrompts::registerWindow(const QString& kind, const TWindowFactory& factory)
{
    m_windows.insert(kind, factory);
}

int TGuiPrompts::prompt(const TPromptRequest& request)
{
    QWidget* owner = qobject_cast<QWidget*>(request.owner);
    const auto window = m_windows.constFind(request.kind);
    if (window != m_windows.constEnd())
        return (*window)(request, owner);
    // The named windows of the program describe themselves; message boxes are the standard one.
    if (request.data.contains(QStringLiteral("names"))) {
        TInfoDialog dialog(owner, request, m_vendorSite);
        return dialog.exec();
    }
    return ShowStandardMessage(request, owner);
}

void TGuiPrompts::openUrl(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address));
}

void TGuiPrompts::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QObject* TGuiPrompts::activeWindow() const
{
    return QApplication::activeWindow();
}
