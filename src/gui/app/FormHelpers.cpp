#include "gui/app/FormHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <cmath>

namespace {

QRect WorkArea(const QWidget* window)
{
    QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Containers hold controls of the window's own; other widgets with children (combo boxes, date
// edits, grids) are single controls whose inner parts follow them.
bool IsContainer(const QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QSplitter*>(widget) ||
           qobject_cast<const QStackedWidget*>(widget) || qobject_cast<const QTabWidget*>(widget);
}

QList<QWidget*> ChildControls(QWidget* parent)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        QList<QWidget*> pages;
        for (int i = 0; i < tabs->count(); ++i)
            pages.append(tabs->widget(i));
        return pages;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(parent))
        return scroll->widget() ? QList<QWidget*>{scroll->widget()} : QList<QWidget*>{};
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || qobject_cast<QMenuBar*>(child) || qobject_cast<QMenu*>(child))
            continue;
        children.append(child);
    }
    return children;
}

} // namespace

QPoint CentredPosition(const QRect& reference, const QSize& size)
{
    return QPoint(reference.left() + (reference.width() - size.width()) / 2,
                  reference.top() + (reference.height() - size.height()) / 2);
}

void CentreForm(QWidget* window, const QWidget* control)
{
    QRect reference;
    if (control) {
        reference = control->isWindow() ? control->frameGeometry()
                                        : QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    } else {
        reference = WorkArea(window);
    }
    window->move(CentredPosition(reference, window->frameGeometry().size()));
}

void SetControlsEnabled(QWidget* parent, bool enabled, bool includeParent, const QList<QWidget*>& leaveAlone)
{
    for (QWidget* child : ChildControls(parent)) {
        if (leaveAlone.contains(child))
            continue;
        child->setEnabled(enabled);
        if (IsContainer(child) || qobject_cast<QScrollArea*>(child))
            SetControlsEnabled(child, enabled, false, leaveAlone);
    }
    if (includeParent)
        parent->setEnabled(enabled);
}

int DropDownWidth(int widestItem, int comboWidth, int extra, int itemCount, int visibleCount,
                  int scrollBarWidth, double scale)
{
    double width = widestItem;
    if (itemCount == 0 || widestItem == 0) {
        width = comboWidth;
    } else {
        width += std::lround(extra * scale);
        if (itemCount > visibleCount)
            width += scrollBarWidth;
    }
    return static_cast<int>(std::lround(width * scale));
}

void SetDropDownWidth(QComboBox* combo, int width, int extra)
{
    if (width < 0) {
        const QFontMetrics metrics(combo->font());
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        width = DropDownWidth(widest, combo->width(), extra, combo->count(), combo->maxVisibleItems(),
                              combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    // Never narrower than the box itself.
    combo->view()->setMinimumWidth(std::max(width, combo->width()));
}

void FitFormToWorkArea(QWidget* window)
{
    const QRect area = WorkArea(window);
    const int height = window->frameGeometry().height();
    if (area.isEmpty() || height <= 0 || area.height() >= height)
        return;
    const int percent = static_cast<int>(std::lround(area.height() * 100.0 / height)) - 4;
    QFont font = window->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    else
        font.setPixelSize(std::max(1, font.pixelSize() * percent / 100));
    window->setFont(font);
    window->resize(window->width() * percent / 100, window->height() * percent / 100);
}

void ShowMessageAndFocus(const QString& text, TMsgKind kind, QWidget* focus, QWidget* centreOn,
                         const QString& caption)
{
    ShowMessageBox(text, kind, TMsgButtons::Ok, TModalResult::Ok, centreOn, caption);
    if (focus)
        focus->setFocus();
}

bool RequireEditText(QLineEdit* edit, const QString& caption, const QString& text)
{
    edit->setText(edit->text().trimmed());
    if (!edit->text().isEmpty())
        return true;
    ShowMessageAndFocus(text, TMsgKind::Information, edit, QApplication::activeWindow(), caption);
    return false;
}
