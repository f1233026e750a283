#include "gui/app/HintDisplay.h"

#include "app/WindowMessages.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

const char* const kProperty = "quillonShowHints";

class THintFilter final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (!ShowsHints(widget->window()))
            return true; // swallowed: no tooltip
        if (widget->toolTip().isEmpty())
            return false;
        // Rich text joins lines, so the hint's line breaks become explicit ones.
        QString text = widget->toolTip().toHtmlEscaped();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
            .replace(QLatin1Char('\r'), QStringLiteral("<br>"))
            .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        const QString html =
            QStringLiteral("<table width=\"192\"><tr><td align=\"left\">%1</td></tr></table>").arg(text);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), html, widget, QRect(), 6000);
        return true;
    }
};

void InstallFilter()
{
    static THintFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new THintFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

void SetShowHints(QWidget* window, bool show)
{
    InstallFilter();
    window->setProperty(kProperty, show);
}

bool ShowsHints(const QWidget* window)
{
    const QVariant value = window->property(kProperty);
    return !value.isValid() || value.toBool();
}

void FollowMainWindowHints(QWidget* window)
{
    const auto* main = qobject_cast<const QWidget*>(MainWindow());
    SetShowHints(window, main ? ShowsHints(main) : true);
}
