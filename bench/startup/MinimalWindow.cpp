// The yardstick for the program's start-up: a Qt Widgets program that shows one window, notes
// the moment it is shown and painted (in QUILLON_STARTUP_TRACE, as the program notes its steps)
// and ends.
#include "app/StartupTrace.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

class TShownWindow : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        TraceStartup(QStringLiteral("window shown"));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    TraceStartup(QStringLiteral("main"));
    QApplication app(argc, argv);
    TShownWindow window(QStringLiteral("One window"));
    window.resize(1100, 720);
    window.show();
    return QApplication::exec();
}
