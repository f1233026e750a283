/*
 * Runs the browser-based grant of authority. The window owns a TBrowserGrant and opens that
 * grant's authorisation page when the window is shown. The code comes back either through the
 * paste-only box or, with a loopback redirect, through the grant's CodeReceived signal. Either way
 * the code goes to RequestGrant, together with the grant's current request and a callback that
 * starts a fresh request for retries. The result decides whether the window accepts, clears the
 * box, cancels or asks for another grant. Every close passes through done, which ends the grant,
 * and GrantAuthority wraps the exchange modally and copies the tokens out only on acceptance.
 */
#include "gui/hmrc/OAuthDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Hints.h"
#include "app/InfoWindow.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "hmrc/AuthorisationPage.h"
#include "hmrc/BrowserGrant.h"
#include "hmrc/GrantAuthority.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Passed to KnowledgeBaseArticle when "Learn More" is clicked.
const int kGrantAuthorityArticle = 98;

// Keeps typing (and the X11 middle-click paste) out of the code box, so that the only way in is
// "Paste Code"; focus may still move on, and Esc still reaches the window.
class TNoTyping final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the event before the line edit sees it, and returning false lets it
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Every key except Tab, Backtab and Escape is swallowed, including Ctrl+V, so keyboard
            // pasting is blocked as well as typing.
            return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape;
        }
        case QEvent::InputMethod:
            // Input method events are dropped so that composed text cannot arrive either.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Only the middle button is swallowed, so left clicks can still place the cursor and
            // select text.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        default:
            // Other events such as focus and paint pass through unchanged.
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

// The grant is parented to the window, so it is deleted along with the window.
TMTDVAT_OAuthDialog::TMTDVAT_OAuthDialog(TSession& ASession, QWidget* owner)
    : QDialog(owner), m_session(ASession), m_grant(new TBrowserGrant(ASession, this))
{
    setObjectName(QStringLiteral("MTDVAT_OAuthDialog"));
    setWindowTitle(QStringLiteral(" Grant Authority to Quillon"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    InfoLabel =
        new QLabel(QStringLiteral("The \"Authority to interact with HMRC on your behalf\" page has been "
                                  "opened in your default browser. Please complete each stage then "
                                  "specify the code displayed at the end in the box below."),
                   this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setTextFormat(Qt::PlainText);
    InfoLabel->setWordWrap(true);
    InfoLabel->setMinimumWidth(400);

    CodeEdit = new QLineEdit(this);
    CodeEdit->setObjectName(QStringLiteral("CodeEdit"));
    // The filter is parented to the box and therefore lives exactly as long as the box.
    CodeEdit->installEventFilter(new TNoTyping(CodeEdit));
    // Together with the next two lines, this closes the remaining ways in for text: input methods,
    // the context menu's Paste, and drag and drop.
    CodeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    CodeEdit->setContextMenuPolicy(Qt::NoContextMenu);
    CodeEdit->setAcceptDrops(false);
    CodeEdit->setToolTip(GetHint(QStringLiteral("CodeEditBox")));
    CodeLabel = new QLabel(QStringLiteral("Code: "), this);
    CodeLabel->setObjectName(QStringLiteral("CodeLabel"));
    CodeLabel->setBuddy(CodeEdit);

    const auto makeButton = [this](const QString& caption, const QString& name, const QString& hintKey) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setToolTip(GetHint(hintKey));
        // Without auto-default, Enter does not press whichever of these buttons has focus.
        button->setAutoDefault(false);
        return button;
    };
    CodePaste = makeButton(QStringLiteral("Paste Code"), QStringLiteral("CodePaste"),
                           QStringLiteral("PasteCodeButton"));
    ButtonLearnMore = makeButton(QStringLiteral("Learn More"), QStringLiteral("ButtonLearnMore"),
                                 QStringLiteral("LearnMoreButtonGrantAuthority"));
    ButtonGrantAuthority =
        makeButton(QStringLiteral("Grant Authority"), QStringLiteral("ButtonGrantAuthority"),
                   QStringLiteral("GrantAuthorityButton"));
    ButtonCancel = makeButton(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"),
                              QStringLiteral("CancelButtonGrantAuthority"));

    // With a loopback redirect: how the code comes back, and a way to ask again.
    LoopbackLabel = new QLabel(this);
    LoopbackLabel->setObjectName(QStringLiteral("LoopbackLabel"));
    LoopbackLabel->setTextFormat(Qt::PlainText);
    LoopbackLabel->setWordWrap(true);
    ButtonOpenPage = makeButton(QStringLiteral("Open Page Again"), QStringLiteral("ButtonOpenPage"),
                                QStringLiteral("OpenPageAgainButton"));
    auto* loopbackRow = new QHBoxLayout;
    loopbackRow->addWidget(LoopbackLabel, 1);
    loopbackRow->addWidget(ButtonOpenPage);
    // The row appears only when the grant has a loopback redirect configured, because only then is
    // there a status to show and a page to reopen.
    LoopbackLabel->setVisible(m_grant->LoopbackConfigured());
    ButtonOpenPage->setVisible(m_grant->LoopbackConfigured());

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(CodeLabel);
    codeRow->addWidget(CodeEdit, 1);
    codeRow->addWidget(CodePaste);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonLearnMore);
    buttons->addStretch();
    buttons->addWidget(ButtonGrantAuthority);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoLabel);
    layout->addLayout(loopbackRow);
    layout->addLayout(codeRow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CodeEdit, &QLineEdit::textChanged, this, &TMTDVAT_OAuthDialog::CodeEditChange);
    connect(CodePaste, &QPushButton::clicked, this, &TMTDVAT_OAuthDialog::CodePasteClick);
    connect(ButtonLearnMore, &QPushButton::clicked, this,
            [this] { Prompts().openUrl(KnowledgeBaseArticle(m_session.Config(), kGrantAuthorityArticle)); });
    connect(ButtonGrantAuthority, &QPushButton::clicked, this,
            [this] { RunEvent([this] { ButtonGrantAuthorityClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonOpenPage, &QPushButton::clicked, this, &TMTDVAT_OAuthDialog::OpenPage);
    connect(m_grant, &TBrowserGrant::StatusChanged, this, &TMTDVAT_OAuthDialog::ShowLoopbackStatus);
    // Queued: the browser has its answer before the grant's requests begin.
    connect(m_grant, &TBrowserGrant::CodeReceived, this, &TMTDVAT_OAuthDialog::CodeFromBrowser,
            Qt::QueuedConnection);
    // Called once by hand so that Grant Authority starts disabled while the box is empty.
    CodeEditChange();

    FollowMainWindowHints(this);
    adjustSize();
    CentreForm(this, qobject_cast<QWidget*>(MainWindowOrActive()));
}

void TMTDVAT_OAuthDialog::showEvent(QShowEvent* event)
{
    // Each non-spontaneous show, including the first one from exec, starts a new request and opens
    // its page.
    QDialog::showEvent(event);
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous())
        OpenPage();
}

void TMTDVAT_OAuthDialog::done(int result)
{
    // Accept, reject, Escape and Cancel all end up here, so the grant is ended on every way out
    // before the window closes.
    m_grant->End();
    QDialog::done(result);
}

QString TMTDVAT_OAuthDialog::BeginRequest()
{
    // Begin starts a new request, so the status text is refreshed straight after it.
    QString page = m_grant->Begin();
    ShowLoopbackStatus();
    return page;
}

void TMTDVAT_OAuthDialog::OpenPage()
{
    Prompts().openUrl(BeginRequest());
}

void TMTDVAT_OAuthDialog::ShowLoopbackStatus()
{
    LoopbackLabel->setText(m_grant->StatusText());
}

void TMTDVAT_OAuthDialog::CodeFromBrowser(const QString& ACode)
{
    // A return that arrives as the window closes grants nothing.
    if (!isVisible())
        return;
    // Setting the text also enables Grant Authority through textChanged, and then the grant runs
    // just as if the button had been clicked.
    CodeEdit->setText(ACode);
    RunEvent([this] { ButtonGrantAuthorityClick(); });
}

void TMTDVAT_OAuthDialog::CodeEditChange()
{
    // A box that holds only whitespace counts as empty.
    ButtonGrantAuthority->setEnabled(!CodeEdit->text().trimmed().isEmpty());
}

void TMTDVAT_OAuthDialog::CodePasteClick()
{
    // Clearing first makes the box hold just the clipboard text, rather than the pasted text
    // inserted at the cursor among old text.
    CodeEdit->clear();
    CodeEdit->paste();
}

void TMTDVAT_OAuthDialog::ButtonGrantAuthorityClick()
{
    // Trying again after a failed trial is a new request, with a new listener.
    switch (RequestGrant(m_session, m_grant->PastedCode(CodeEdit->text()), FAccessToken, FRefreshToken,
                         m_grant->Request(), [this] { return BeginRequest(); })) {
    case TGrantResult::Granted:
        accept();
        break;
    case TGrantResult::CodeInvalid:
        // An invalid code is cleared and the box is focused, ready for the next paste.
        CodeEdit->clear();
        CodeEdit->setFocus();
        break;
    case TGrantResult::FailedRetry:
        // A failure that allows a retry clears the box but leaves focus where it is.
        CodeEdit->clear();
        break;
    case TGrantResult::FailedCancel:
        // Clicking Cancel goes through reject, so the grant is ended in done.
        ButtonCancel->click();
        break;
    case TGrantResult::StayOpen:
        break;
    case TGrantResult::GrantAsked:
        // GrantAgain is called only when the caller supplied one, and the window itself is left
        // open as it was.
        if (GrantAgain)
            GrantAgain();
        break;
    }
}

bool GrantAuthority(TSession& ASession, QString& AAccessToken, QString& ARefreshToken,
                    std::function<void()> AGrantAgain)
{
    // The dialog lives on the stack only for this call.
    TMTDVAT_OAuthDialog dialog(ASession, qobject_cast<QWidget*>(MainWindowOrActive()));
    dialog.GrantAgain = std::move(AGrantAgain);
    // On any result other than Accepted, the caller's strings are left unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AAccessToken = dialog.FAccessToken;
    ARefreshToken = dialog.FRefreshToken;
    return true;
}
