#pragma once

#include "Config.h"
#include "Prompts.h"

#include <QStringList>

// A window with a picture, a text and a row of buttons, one of which may be "Learn More" (it opens
// a page of the vendor's site and leaves the window open). The named windows of the program are of
// this kind; the request describes one so that every prompt handler can show, log or answer it.
struct TInfoWindowButton
{
    QString caption;
    QString name;    // object name, e.g. "ButtonExit"
    QString hintKey; // key in the hint table
};

// `learnMoreArticle` < 0: no Learn More button; otherwise "learnMore" holds the article's address on
// the vendor's site, which the window showing it completes. `cancelButton` is what closing the
// window gives.
TPromptRequest InfoWindowRequest(const QString& kind, const QString& caption, const QString& text,
                                 const QList<TInfoWindowButton>& buttons, int defaultButton, int cancelButton,
                                 int learnMoreArticle = -1, const QString& learnMoreHint = QString());

// A knowledge-base article: its address on the vendor's site, and in full.
QString KnowledgeBaseArticlePath(int id);
QString KnowledgeBaseArticle(const TConfig& AConfig, int id);

// Shows the locked-data window (its only outcome is the end of the run).
void ShowLockedDataWindow(const QString& user);
TPromptRequest LockedDataRequest(const QString& user);
