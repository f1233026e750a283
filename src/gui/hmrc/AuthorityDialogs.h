#pragma once

#include "gui/app/InfoDialog.h"

// The authority windows; what their buttons lead to is decided where they are shown.
class TAuthorityRequiredDialog : public TInfoDialog
{
    Q_OBJECT
public:
    TAuthorityRequiredDialog(QWidget* owner, const QString& subject);
};

class TAuthorityExpiredDialog : public TInfoDialog
{
    Q_OBJECT
public:
    TAuthorityExpiredDialog(QWidget* owner, const QString& subject);
};

class TAuthorisationFailedDialog : public TInfoDialog
{
    Q_OBJECT
public:
    explicit TAuthorisationFailedDialog(QWidget* owner);
};

class TClientOrAgentNotAuthorisedDialog : public TInfoDialog
{
    Q_OBJECT
public:
    explicit TClientOrAgentNotAuthorisedDialog(QWidget* owner);
};
