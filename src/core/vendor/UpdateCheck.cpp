/*
 * Asks the vendor's service for its newest version and whether that version is mandatory, then
 * offers, forces or declines an update through prompt windows. CompareVersion sets the program's
 * own four-part file version against the dotted text from the service. CheckForUpdate then picks
 * one of three windows: UpdateRequest, UpdateForceRequest or UpdateNoneRequest, the first two
 * built through OfferRequest with a shared button layout. Each prompt's result is compared with
 * the Update button's index to decide whether to open the update page.
 */
#include "UpdateCheck.h"

#include "WWWQuillon.h"
#include "app/Config.h"
#include "app/DataLock.h"
#include "app/FileVersion.h"
#include "app/InfoWindow.h"
#include "app/Messages.h"

#include <QStringList>

namespace {

// Button order shared by the two update-offer windows.
constexpr int kButtonUpdate = 0;
// Indices into the button list OfferRequest builds (Update, Release Notes, then the closing
// button); kButtonUpdate is compared with what Prompts().prompt returns.
constexpr int kButtonClose = 2;

// The offer windows differ in their caption, text, closing button and hint keys.
TPromptRequest OfferRequest(const TAppContext& AContext, const QString& kind, const QString& caption,
                            const QString& text, const TInfoWindowButton& close, const QString& hintSuffix,
                            const QString& version)
{
    // Release Notes sits between Update and the closing button, so the closing button is index 2;
    // its hint key is ReleaseNotesButton plus the suffix, e.g. ReleaseNotesButtonUpdateAvailable.
    TPromptRequest request =
        InfoWindowRequest(kind, caption, text,
                          {{QStringLiteral("Update"), QStringLiteral("ButtonUpdate"),
                            QStringLiteral("UpdateButton") + hintSuffix},
                           {QStringLiteral("Release Notes"), QStringLiteral("ButtonReleaseNotes"),
                            QStringLiteral("ReleaseNotesButton") + hintSuffix},
                           close},
                          kButtonUpdate, kButtonClose);
    // Release Notes shows its page and leaves the window open.
    request.data.insert(QStringLiteral("links"),
                        QVariantMap{{QStringLiteral("ButtonReleaseNotes"), ReleaseNotesAddress(AContext)}});
    request.data.insert(QStringLiteral("version"), version);
    return request;
}

} // namespace

int CompareVersion(const QString& AVersion)
{
    // An empty answer, as QueryService gives after a non-200 status, counts as equal, so no update
    // is offered.
    if (AVersion.isEmpty())
        return 0;
    const TFileVersion own = GetFileVersion();
    const int ownParts[] = {own.major, own.minor, own.release, own.build};
    const QStringList parts = AVersion.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const int mine = i < 4 ? ownParts[i] : 0;
        const int theirs = parts.at(i).toInt(); // the vendor sends whole numbers only
        if (theirs > mine)
            return 1;
        if (theirs < mine)
            return -1;
    }
    return 0;
}

void ShowNotification(const TAppContext& AContext)
{
    const QString notification = QueryService(AContext, TWWW_QueryField::wqNotification);
    if (HasNotification(notification))
        ShowMessageBox(notification, TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok,
                       MainWindowOrActive(), QStringLiteral(" Notification"));
}

TUpdateOutcome CheckForUpdate(const TAppContext& AContext, bool AStartup)
{
    // CheckConnection has already told the user when the service cannot be reached.
    if (!CheckConnection(AContext))
        return TUpdateOutcome::None;
    const QString version = QueryService(AContext, TWWW_QueryField::wqVersion);
    // Only a strictly newer version goes on; an equal or older one ends here, silently at
    // start-up.
    if (CompareVersion(version) != 1) {
        if (!AStartup)
            Prompts().prompt(UpdateNoneRequest());
        return TUpdateOutcome::None;
    }
    // The force flag must be exactly the text "1"; any other value, empty included, leads to the
    // ordinary offer.
    if (QueryService(AContext, TWWW_QueryField::wqForce) == QLatin1String("1")) {
        if (Prompts().prompt(UpdateForceRequest(AContext, version)) == kButtonUpdate)
            Prompts().openUrl(UpdatePageAddress(AContext));
        // Ending the program skips the main window's close, which would release the lock.
        DeleteDataLock(AContext.DataFolder());
        return TUpdateOutcome::Forced;
    }
    // Whatever the user picks in the ordinary offer, the outcome is Offered; only Update opens the
    // page.
    if (Prompts().prompt(UpdateRequest(AContext, version)) == kButtonUpdate)
        Prompts().openUrl(UpdatePageAddress(AContext));
    return TUpdateOutcome::Offered;
}

TPromptRequest UpdateRequest(const TAppContext& AContext, const QString& AVersion)
{
    return OfferRequest(AContext, QStringLiteral("updateAvailable"), QStringLiteral(" Update Available"),
                        QStringLiteral("Version %1 is available.").arg(AVersion),
                        {QStringLiteral("Close"), QStringLiteral("ButtonClose"),
                         QStringLiteral("CloseButtonUpdateAvailable")},
                        QStringLiteral("UpdateAvailable"), AVersion);
}

TPromptRequest UpdateForceRequest(const TAppContext& AContext, const QString& AVersion)
{
    return OfferRequest(
        AContext, QStringLiteral("criticalUpdateRequired"), QStringLiteral(" Critical Update Required"),
        QStringLiteral("To continue using Quillon it must be updated to version %1").arg(AVersion),
        {QStringLiteral("Exit"), QStringLiteral("ButtonExit"),
         QStringLiteral("ExitButtonCriticalUpdateRequired")},
        QStringLiteral("CriticalUpdateRequired"), AVersion);
}

// Its single Ok button is index 0, passed in both of the places where OfferRequest passes
// kButtonUpdate and kButtonClose.
TPromptRequest UpdateNoneRequest()
{
    return InfoWindowRequest(
        QStringLiteral("updateUnavailable"), QStringLiteral(" Update Unavailable"),
        QStringLiteral("An update is unavailable at this time."),
        {{QStringLiteral("Ok"), QStringLiteral("ButtonOk"), QStringLiteral("OKButtonUpdateUnavailable")}}, 0,
        0);
}

// Both addresses hang off the configured vendor site, so changing that one key moves every page
// the windows open.
QString UpdatePageAddress(const TAppContext& AContext)
{
    return AContext.Config().Value(TConfigKey::VendorSiteUrl) + QStringLiteral("/update");
}

QString ReleaseNotesAddress(const TAppContext& AContext)
{
    return AContext.Config().Value(TConfigKey::VendorSiteUrl) + QStringLiteral("/support/release-notes?id=8");
}
