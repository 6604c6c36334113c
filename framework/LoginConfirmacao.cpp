/*
 * Asks for a user name and a password and proves them by opening a second connection to the
 * database. B_OKClick takes the typed values to confirma, which connects with them to the server
 * that Data_Base names and asks servidorPediuSenha whether the password really took part. The
 * outcome goes into conectou and, on success, the name into current_user. Database_Login holds the
 * second connection only for the length of the check.
 */
#include "framework/LoginConfirmacao.h"

#include "framework/Globais.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QSqlDriver>
#include <QValidator>
#include <cstring>
#include <dlfcn.h>

namespace korva::framework {

TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

namespace {

// An edit whose letters are always upper case, whatever is typed.
class MaiusculasValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Works as a filter, not as a check: the text is rewritten in place and whatever is typed is
    // accepted.
    State validate(QString& input, int& pos) const override
    {
        (void)pos;
        input = input.toUpper();
        return Acceptable;
    }
};

// The password edit shows "*" for each letter.
class EstiloSenha : public QProxyStyle {
public:
    // Only the password character is answered here; the other hints go on to the underlying style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QPixmap cadeado()
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 5));
    g.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half circle.
    g.drawArc(QRectF(13, 4, 22, 26), 0, 180 * 16);
    g.drawLine(QPointF(13, 17), QPointF(13, 22));
    g.drawLine(QPointF(35, 17), QPointF(35, 22));
    g.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 1.5));
    g.setBrush(QColor(0xE8, 0xB9, 0x30));
    // Drawn after the shackle so that it covers the ends of its legs, which reach y = 22 while the
    // body starts at 21.
    g.drawRoundedRect(QRectF(7, 21, 34, 24), 4, 4);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x5A, 0x45, 0x10));
    g.drawEllipse(QRectF(21, 28, 6, 6));
    g.drawRect(QRectF(22.5, 32, 3, 7));
    return p;
}

// The server asked for the password (it did not trust the address or the
// operating-system user): only then has the password been proved.
bool servidorPediuSenha(platform::db::Connection& c)
{
    using Fn = int (*)(const void*);
    // Looked up once, on the first call, and the result is kept even when it is null. RTLD_NOLOAD
    // finds libpq only if it is already in the process, so the first call must come after the
    // database driver has loaded it; confirma connects before asking. With a null result the
    // function answers false from then on.
    static const Fn usouSenha = [] {
        Fn fn = nullptr;
        if (void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD)) {
            // The bytes are copied because standard C++ does not guarantee a cast from an object
            // pointer to a function pointer.
            if (void* sym = dlsym(lib, "PQconnectionUsedPassword")) std::memcpy(&fn, &sym, sizeof fn);
        }
        return fn;
    }();
    const QSqlDatabase db = c.database();
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver's handle is libpq's connection (its type is named after the struct).
    if (!usouSenha || !h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return false;
    // constData gives the address of the pointer stored in the variant, hence the extra
    // dereference. The type name tested above is what makes this cast valid.
    const void* conn = *static_cast<void* const*>(h.constData());
    // libpq answers 1 when the server demanded a password and one was used. A login let in by
    // another method gives 0 and counts as not proved.
    return conn && usouSenha(conn) == 1;
}

} // namespace

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget* owner) : TFilter(owner), Query1(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_Login_Confirmacao"));
    SetCaption(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Query1.Name = QStringLiteral("Query1");
    Query1.SQL().Add(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    Image1 = new QLabel(Client());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(cadeado());
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    g->addWidget(Image1, 0, 0, 3, 1);
    Label1 = new ui::Label(QStringLiteral("Digite o nome do usuário e a senha"), Client());
    Label1->setObjectName(QStringLiteral("Label1"));
    g->addWidget(Label1, 0, 1, 1, 2);
    Label2 = new ui::Label(QStringLiteral("Usuário"), Client());
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new ui::Label(QStringLiteral("Senha"), Client());
    Label3->setObjectName(QStringLiteral("Label3"));
    Usuario = new ui::Edit(Client());
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Usuario->setValidator(new MaiusculasValidator(Usuario));
    Senha = new ui::Edit(Client());
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    auto* estilo = new EstiloSenha;
    estilo->setParent(this); // outlives the edit, which goes with the client area
    Senha->setStyle(estilo);
    // The password goes as typed: changing its case would refuse every
    // password with a capital letter.
    Label2->setBuddy(Usuario);
    Label3->setBuddy(Senha);
    g->addWidget(Label2, 1, 1);
    g->addWidget(Usuario, 1, 2);
    g->addWidget(Label3, 2, 1);
    g->addWidget(Senha, 2, 2);
    g->setColumnStretch(2, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);

    Usuario->OnExit = [this](QObject*) { Usuario->SetText(Usuario->Text().toUpper()); };
    Senha->OnKeyDown = [this](QObject*, int& key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Cleared before the click, because B_OK runs the whole login attempt, error message
            // included, before it returns.
            key = 0;
            B_OK->Click();
        }
    };

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Cancel1 = PopupMenu1->AddItem(QStringLiteral("Cancel1"), QStringLiteral("Cancel"), QStringLiteral("Esc"), this);
    Cancel1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    setSizeGripEnabled(false);
    resize(340, 190);
}

TF_Login_Confirmacao::~TF_Login_Confirmacao() = default;

void TF_Login_Confirmacao::FormShow()
{
    TFilter::FormShow();
    Query1.Close();
    Query1.Open();
}

void TF_Login_Confirmacao::FormActivate()
{
    TFilter::FormActivate();
    // Each activation puts the name given by UsuarioBanco back into the field, in the upper case
    // used for typed names.
    Usuario->SetText(UsuarioBanco().toUpper());
}

void TF_Login_Confirmacao::FormClose(ui::CloseAction& action)
{
    TFilter::FormClose(action);
    Database_Login.reset();
}

void TF_Login_Confirmacao::FormKeyPress(int& key)
{
    // Enter does not move between the fields here; in Senha it confirms.
    (void)key;
}

// True needs both an open connection and a password the server asked for. Errors from opening the
// connection are not caught here; B_OKClick turns them into a refusal.
bool TF_Login_Confirmacao::confirma(const QString& usuario, const QString& senha)
{
    // Without a user or a password the driver would fall back to the
    // environment's defaults, which prove nothing.
    if (usuario.isEmpty() || senha.isEmpty()) return false;
    // Starts from the server setting of Data_Base, then replaces the user and the password with
    // the typed ones, so the check runs against the same server.
    platform::db::ConnectionOptions o = platform::db::ConnectionOptions::parse(
        platform::db::Database::Get(QStringLiteral("Data_Base")).Params().Values(QStringLiteral("SERVER NAME")));
    // The server keeps the names of unquoted roles in lower case.
    o.user = usuario.toLower();
    o.password = senha;
    {
        ui::HourGlass wait;
        Database_Login = std::make_unique<platform::db::Connection>(o);
    }
    // Must be asked while the connection is still open, as it reads the live libpq handle; the
    // connection is dropped right after.
    const bool provada = servidorPediuSenha(*Database_Login);
    Database_Login.reset();
    return provada;
}

void TF_Login_Confirmacao::B_OKClick(QObject* sender)
{
    (void)sender;
    bool ok = false;
    {
        const QString senha = Senha->Text();
        // Emptied before the attempt, so the field is blank whatever the outcome and a retry means
        // typing the password again.
        Senha->clear();
        try {
            // Running Query1 again makes the attempt depend on Data_Base answering: an error here
            // ends in the catch and counts as a refusal.
            Query1.Close();
            Query1.Open();
            Database_Login.reset();
            ok = confirma(Usuario->Text().trimmed().toUpper(), senha);
        } catch (...) {
            // Wrong credentials, a locked role and an unreachable server look the same.
            Database_Login.reset();
            ok = false;
        }
    }
    if (ok) {
        // Set only after the check and trimmed the same way, so it equals the name that was
        // tested.
        current_user = Usuario->Text().trimmed().toUpper();
        conectou = true;
        SetModalResult(ui::mrOk);
        // The modal result ends a modal showing; a form shown any other way has to be closed
        // explicitly.
        if (!Modal()) Close();
        return;
    }
    conectou = false;
    ui::Dialogs::MessageDlg(QStringLiteral("Senha e usuário não combinam !"), ui::MsgDlgType::Error, ui::mbOK);
    Senha->setFocus(Qt::OtherFocusReason);
}

void TF_Login_Confirmacao::B_CancelaClick(QObject* sender)
{
    (void)sender;
    conectou = false;
    SetModalResult(ui::mrCancel);
    if (!Modal()) Close();
}

// True only when the user's row holds 1; a user without a row gives false. The name comes from the
// Usuario field as it stands at the time of the call, not from current_user.
bool TF_Login_Confirmacao::permiteClienteDevRomaneio()
{
    platform::db::Query q(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT PERMITE_CLIENTE_DEV_ROMANEIO"));
    q.SQL().Add(QStringLiteral("  FROM KORVA_RH.FUNCIONARIO"));
    q.SQL().Add(QStringLiteral(" WHERE USERNAME = :USUARIO"));
    // USERNAME holds the login role's name as the server keeps it.
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(Usuario->Text().trimmed().toLower());
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsInteger() == 1;
}

} // namespace korva::framework
