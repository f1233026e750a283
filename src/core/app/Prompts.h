#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Everything that would stop and ask the user, open a web page or show the busy cursor passes
// through one handler: the program installs real windows, the prompt log answers with the default
// button, and tests answer from a script.
struct TPromptRequest
{
    QString kind;        // "warning", "error", "information", "confirmation", or a window's name
    QString caption;     // as shown
    QString text;        // line breaks are carriage returns
    QStringList buttons; // captions, in order
    int defaultButton = 0;
    QObject* owner = nullptr; // the window to centre on; none = the screen work area
    QVariantMap data;         // what a named window needs besides its text
};

class TPromptHandler
{
public:
    virtual ~TPromptHandler() = default;

    // Gives the index of the chosen button, or -1 when the prompt was closed without one.
    virtual int prompt(const TPromptRequest& request) = 0;
    virtual void openUrl(const QString& address) = 0;
    virtual void setBusy(bool busy) { (void)busy; }
    // The window that callers without a window of their own centre their messages on.
    virtual QObject* activeWindow() const { return nullptr; }
};

// The handler in use; a handler that writes prompts to standard error until one is installed.
TPromptHandler& Prompts();
// Installs a handler (not owned); nullptr restores the standard-error handler.
void SetPromptHandler(TPromptHandler* handler);

// Whether the caller runs on the application's own thread (or there is no application yet): only
// there may prompts be shown.
bool OnApplicationThread();

// Shows the busy cursor for the lifetime of the object; nests. Requests on other threads show none.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool m_shown;
};
