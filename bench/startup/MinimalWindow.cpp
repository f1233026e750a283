// The yardstick for the program's start-up: a Qt Widgets program that shows one window, notes
// the moment it is shown (as the program does, in QUILLON_STARTUP_TRACE) and ends.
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
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        TraceStartup(QStringLiteral("window shown"));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TShownWindow window(QStringLiteral("One window"));
    window.resize(1100, 720);
    window.show();
    return QApplication::exec();
}
