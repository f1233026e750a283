#include "Prompts.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

class TStandardErrorPrompts final : public TPromptHandler
{
public:
    int prompt(const TPromptRequest& request) override
    {
        QString text = request.text;
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption.trimmed()), qUtf8Printable(text));
        return request.defaultButton;
    }
    void openUrl(const QString& address) override
    {
        std::fprintf(stderr, "open: %s\n", qUtf8Printable(address));
    }
};

TStandardErrorPrompts g_standardError;
TPromptHandler* g_handler = nullptr;
int g_busyDepth = 0;

} // namespace

TPromptHandler& Prompts()
{
    return g_handler ? *g_handler : g_standardError;
}

void SetPromptHandler(TPromptHandler* handler)
{
    g_handler = handler;
}

TBusyCursor::TBusyCursor() : m_shown(OnApplicationThread())
{
    if (m_shown && g_busyDepth++ == 0)
        Prompts().setBusy(true);
}

TBusyCursor::~TBusyCursor()
{
    if (m_shown && --g_busyDepth == 0)
        Prompts().setBusy(false);
}

bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
