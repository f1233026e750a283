#include "gui/app/FormHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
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

int ScaledLength(int length, int percent)
{
    return length * percent / 100;
}

QFont ScaledFont(QFont font, int percent)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    else
        font.setPixelSize(std::max(1, ScaledLength(font.pixelSize(), percent)));
    return font;
}

// The fixed, minimum and maximum sizes a control sets shrink with it; the unset ones stay unset.
void ScaleSizeLimits(QWidget* control, int percent)
{
    const QSize minimum = control->minimumSize();
    const QSize maximum = control->maximumSize();
    const auto scaledMaximum = [percent](int length) {
        return length == QWIDGETSIZE_MAX ? length : ScaledLength(length, percent);
    };
    if (!minimum.isNull())
        control->setMinimumSize(ScaledLength(minimum.width(), percent),
                                ScaledLength(minimum.height(), percent));
    if (maximum != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        control->setMaximumSize(scaledMaximum(maximum.width()), scaledMaximum(maximum.height()));
}

// The margins and gaps of a layout (the style's unless it set its own) and its fixed spaces.
void ScaleSpacing(QLayout* layout, int percent)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (QSpacerItem* space = layout->itemAt(i)->spacerItem()) {
            const QSize size = space->sizeHint();
            const QSizePolicy policy = space->sizePolicy();
            space->changeSize(ScaledLength(size.width(), percent), ScaledLength(size.height(), percent),
                              policy.horizontalPolicy(), policy.verticalPolicy());
        }
    }
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(ScaledLength(margins.left(), percent), ScaledLength(margins.top(), percent),
                               ScaledLength(margins.right(), percent),
                               ScaledLength(margins.bottom(), percent));
    // A gap of -1 is the style's choice per pair of controls, which is left to it.
    const auto scaled = [percent](int gap) { return gap < 0 ? gap : ScaledLength(gap, percent); };
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->setHorizontalSpacing(scaled(grid->horizontalSpacing()));
        grid->setVerticalSpacing(scaled(grid->verticalSpacing()));
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        form->setHorizontalSpacing(scaled(form->horizontalSpacing()));
        form->setVerticalSpacing(scaled(form->verticalSpacing()));
    } else {
        layout->setSpacing(scaled(layout->spacing()));
    }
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

void SetFixedClientSize(QWidget* window, const QSize& designed)
{
    const int width = std::max(designed.width(), window->minimumSizeHint().width());
    const int needed =
        window->hasHeightForWidth() ? window->heightForWidth(width) : window->sizeHint().height();
    window->setFixedSize(width, std::max(designed.height(), needed));
}

void FitFormToWorkArea(QWidget* window)
{
    FitFormToWorkArea(window, WorkArea(window));
}

void FitFormToWorkArea(QWidget* window, const QRect& workArea)
{
    const QRect frame = window->frameGeometry();
    if (workArea.isEmpty() || frame.height() <= 0 || workArea.height() >= frame.height())
        return;
    const int percent = static_cast<int>(std::lround(workArea.height() * 100.0 / frame.height())) - 4;

    // Controls that set a size of their own keep it when the window's font changes: they are
    // scaled one by one, the rest follow the window's font.
    QList<QWidget*> controls;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() == window)
            controls.append(control);
    }
    QList<std::pair<QWidget*, QFont>> ownSizes;
    for (QWidget* control : controls) {
        if (control->testAttribute(Qt::WA_SetFont) && (control->font().resolveMask() & QFont::SizeResolved))
            ownSizes.append({control, control->font()});
    }
    window->setFont(ScaledFont(window->font(), percent));
    for (const auto& [control, font] : ownSizes)
        control->setFont(ScaledFont(font, percent));
    for (QWidget* control : controls)
        ScaleSizeLimits(control, percent);
    for (QLayout* layout : window->findChildren<QLayout*>()) {
        if (layout->parentWidget() && layout->parentWidget()->window() == window)
            ScaleSpacing(layout, percent);
    }

    // A fixed size shrinks with the window; a minimum size is its layout's, which follows the fonts.
    // Text does not shrink quite in step with its font: the controls keep the room they need.
    QSize size(std::max(ScaledLength(window->width(), percent), window->minimumSizeHint().width()),
               ScaledLength(window->height(), percent));
    size.setHeight(std::max(size.height(), window->heightForWidth(size.width())));
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(size.width());
    if (window->minimumHeight() == window->maximumHeight())
        window->setFixedHeight(size.height());
    window->resize(size);

    // Scaled about its centre, then moved as little as needed to lie inside the work area.
    const QPoint centre = frame.center();
    QRect placed = window->frameGeometry();
    placed.moveCenter(centre);
    placed.moveLeft(
        std::max(workArea.left(), std::min(placed.left(), workArea.right() - placed.width() + 1)));
    placed.moveTop(std::max(workArea.top(), std::min(placed.top(), workArea.bottom() - placed.height() + 1)));
    window->move(placed.topLeft());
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
