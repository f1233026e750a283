#include "InfoWindow.h"

#include "Config.h"
#include "Messages.h"

TPromptRequest InfoWindowRequest(const QString& kind, const QString& caption, const QString& text,
                                 const QList<TInfoWindowButton>& buttons, int defaultButton, int cancelButton,
                                 int learnMoreArticle, const QString& learnMoreHint)
{
    TPromptRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.defaultButton = defaultButton;
    request.owner = MainWindowOrActive();
    QStringList names;
    QStringList hints;
    for (const TInfoWindowButton& button : buttons) {
        request.buttons.append(button.caption);
        names.append(button.name);
        hints.append(button.hintKey);
    }
    if (learnMoreArticle >= 0) {
        request.buttons.append(QStringLiteral("Learn More"));
        names.append(QStringLiteral("ButtonLearnMore"));
        hints.append(learnMoreHint);
        request.data.insert(QStringLiteral("learnMore"), KnowledgeBaseArticlePath(learnMoreArticle));
    }
    request.data.insert(QStringLiteral("names"), names);
    request.data.insert(QStringLiteral("hints"), hints);
    request.data.insert(QStringLiteral("cancelButton"), cancelButton);
    return request;
}

QString KnowledgeBaseArticlePath(int id)
{
    return QStringLiteral("/support/knowledgebase-article?id=%1").arg(id);
}

QString KnowledgeBaseArticle(const TConfig& AConfig, int id)
{
    return AConfig.Value(TConfigKey::VendorSiteUrl) + KnowledgeBaseArticlePath(id);
}

TPromptRequest LockedDataRequest(const QString& user)
{
    TPromptRequest request = InfoWindowRequest(
        QStringLiteral("lockedData"), QStringLiteral(" Locked Data"),
        QStringLiteral("The Quillon data is locked and in use by \"%1\".").arg(user),
        {{QStringLiteral("Exit"), QStringLiteral("ButtonExit"), QStringLiteral("ExitButtonLockedData")}}, 0,
        0, 97, QStringLiteral("LearnMoreButtonLockedData"));
    request.data.insert(QStringLiteral("user"), user);
    return request;
}

void ShowLockedDataWindow(const QString& user)
{
    Prompts().prompt(LockedDataRequest(user));
}
