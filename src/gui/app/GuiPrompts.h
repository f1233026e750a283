#pragma once

#include "app/Prompts.h"

#include <QHash>
#include <functional>

class QWidget;

// Shows prompts as real windows: the standard message box for the four kinds, and the windows
// registered by name (the locked-data window and the like) for the rest.
class TGuiPrompts final : public TPromptHandler
{
public:
    using TWindowFactory = std::function<int(const TPromptRequest&, QWidget* owner)>;

    void registerWindow(const QString& kind, const TWindowFactory& factory);
    // The vendor's site, which the named windows' Learn More articles are on.
    void setVendorSite(const QString& address) { m_vendorSite = address; }

    int prompt(const TPromptRequest& request) override;
    void openUrl(const QString& address) override;
    void setBusy(bool busy) override;
    QObject* activeWindow() const override;

private:
    QHash<QString, TWindowFactory> m_windows;
    QString m_vendorSite;
};
