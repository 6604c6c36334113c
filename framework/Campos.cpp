#include "framework/Campos.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace korva::framework {

namespace ui = platform::ui;
namespace db = platform::db;

namespace {

// Rows made on a parent that has a layout already are the caller's to place;
// left unplaced they would pile up in the parent's top left corner. Before
// the parent is first shown, such rows go first in its layout.
class ColocaLinhas : public QObject {
public:
    ColocaLinhas(QWidget* pai, QGridLayout* grade) : QObject(pai), grade_(grade) { pai->installEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show) return false;
        auto* pai = static_cast<QWidget*>(o);
        if (grade_ && !grade_->parent() && pai->layout()) {
            if (auto* box = qobject_cast<QBoxLayout*>(pai->layout())) box->insertLayout(0, grade_);
            else pai->layout()->addItem(grade_);
        }
        pai->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QGridLayout> grade_;
};

} // namespace

// ---- rows ----------------------------------------------------------------------

LinhasCampos::LinhasCampos(QWidget* pai, db::DataSource* ds, std::initializer_list<CampoTela> campos) : grade_(new QGridLayout)
{
    if (!pai->layout()) pai->setLayout(grade_);
    else new ColocaLinhas(pai, grade_);
    grade_->setHorizontalSpacing(8);
    grade_->setVerticalSpacing(6);
    grade_->setColumnStretch(1, 1);
    int linha = -1, coluna = 0, linhas = 0; // coluna: the caption's column of the rows being laid
    QHBoxLayout* resto = nullptr; // the row's controls after its first caption
    for (const CampoTela& c : campos) {
        QWidget* w = cria(pai, ds, c);
        QWidget* foco = w;
        QLayout* item = nullptr;
        if (auto* cod = c.tipo == TipoCampo::Codigo ? codificados_[c.nome] : nullptr) {
            item = cod->linha();
            foco = cod->Edit;
        }
        ui::Label* rot = nullptr;
        if (!c.rotulo.isEmpty() && c.tipo != TipoCampo::Marca && c.tipo != TipoCampo::Opcoes) {
            rot = Rotulo(pai, c.rotulo, foco);
            rot->setObjectName(c.nomeRotulo.isEmpty() ? QStringLiteral("lbl_") + c.nome : c.nomeRotulo);
            rotulos_[c.nome] = rot;
        }
        if (c.novaColuna && linha >= 0) {
            coluna += 2;
            linha = -1;
            resto = nullptr;
            grade_->setColumnStretch(coluna + 1, 1);
            // A gap between the columns.
            grade_->setColumnMinimumWidth(coluna, 12);
        }
        if (!c.mesmaLinha || !resto) {
            ++linha;
            linhas = std::max(linhas, linha + 1);
            resto = new QHBoxLayout;
            resto->setSpacing(6);
            if (rot) grade_->addWidget(rot, linha, coluna, Qt::AlignRight | Qt::AlignVCenter);
            grade_->addLayout(resto, linha, coluna + 1);
        } else {
            resto->addSpacing(12);
            if (rot) resto->addWidget(rot);
        }
        if (item) resto->addLayout(item, c.largura ? 0 : 1);
        else resto->addWidget(w, c.largura ? 0 : 1);
        if (!c.sufixo.isEmpty()) {
            auto* sufixo = new ui::Label(c.sufixo, pai);
            sufixo->setObjectName(QStringLiteral("suf_") + c.nome); // hidden with its control
            resto->addWidget(sufixo);
        }
        // A row whose controls have fixed or capped widths (a date) keeps them to the left, beside
        // their captions, instead of centring them in the row's free width.
        if ((c.largura || w->maximumWidth() < QWIDGETSIZE_MAX) && !item) resto->setAlignment(w, Qt::AlignLeft);
        ordem_.push_back(foco);
    }
    OrdemTab(ordem_);
    // Rows of fixed-width controls end in a stretch so they keep their size.
    for (int k = 1; k <= coluna + 1; k += 2)
        for (int r = 0; r < linhas; ++r)
            if (auto* h = qobject_cast<QHBoxLayout*>(grade_->itemAtPosition(r, k) ? grade_->itemAtPosition(r, k)->layout() : nullptr)) {
                bool elastico = false;
                for (int i = 0; i < h->count(); ++i)
                    if (h->stretch(i) > 0) elastico = true;
                if (!elastico) h->addStretch(1);
            }
}

LinhasCampos::~LinhasCampos() = default;

QWidget* LinhasCampos::cria(QWidget* pai, db::DataSource* ds, const CampoTela& c)
{
    QWidget* w = nullptr;
    auto texto = [&](QLineEdit* e) {
        if (c.tamanho) e->setMaxLength(c.tamanho);
        if (c.caixa == Caixa::Maiusculas) Maiusculas(e);
        else if (c.caixa == Caixa::Minusculas) Minusculas(e);
    };
    switch (c.tipo) {
    case TipoCampo::Texto: {
        auto* e = Liga(c.mascara.isEmpty() ? new ui::DBEdit(pai) : new ui::DBMaskEdit(pai, c.mascara), ds, c.campo, "");
        texto(e);
        e->SetReadOnly(c.somenteLeitura);
        w = e;
        break;
    }
    case TipoCampo::Memo: {
        auto* m = Liga(new ui::DBMemo(pai), ds, c.campo, "");
        m->setTabChangesFocus(true);
        m->SetReadOnly(c.somenteLeitura);
        w = m;
        break;
    }
    case TipoCampo::Data: {
        auto* d = Liga(new ui::DBDateEdit(pai), ds, c.campo, "");
        d->SetReadOnly(c.somenteLeitura);
        w = d;
        break;
    }
    case TipoCampo::Valor: {
        auto* v = Liga(new ui::DBCurrencyEdit(pai), ds, c.campo, "");
        v->SetReadOnly(c.somenteLeitura);
        w = v;
        break;
    }
    // Boxes, options and lists are tied to their field once they know their
    // values: a row already open when the screen is made shows at once.
    case TipoCampo::Marca: {
        auto* m = new ui::DBCheckBox(c.rotulo, pai);
        if (c.valores.size() == 2) {
            m->ValueChecked = c.valores[0];
            m->ValueUnchecked = c.valores[1];
        }
        Liga(m, ds, c.campo, "");
        m->SetReadOnly(c.somenteLeitura);
        w = m;
        break;
    }
    case TipoCampo::Opcoes: {
        auto* g = new ui::DBRadioGroup(c.rotulo, pai);
        // Named first: its buttons take their names from it.
        g->setObjectName(c.nome);
        g->SetItems(c.itens);
        g->Values = c.valores;
        if (c.colunas) g->SetColumns(c.colunas);
        g->SetDataSource(ds);
        g->SetDataField(c.campo);
        g->SetReadOnly(c.somenteLeitura);
        w = g;
        break;
    }
    case TipoCampo::Lista: {
        auto* l = new ui::DBComboBox(pai);
        l->SetItems(c.itens);
        Liga(l, ds, c.campo, "");
        l->SetReadOnly(c.somenteLeitura);
        w = l;
        break;
    }
    case TipoCampo::Exibe: w = Liga(new ui::DBText(pai), ds, c.campo, ""); break;
    case TipoCampo::ListaDados: {
        auto* l = Liga(new ui::DBLookupComboBox(pai), ds, c.campo, "");
        l->KeyField = c.chaveLista;
        l->ListField = c.exibeLista;
        l->SetListSource(c.fonteLista);
        l->SetReadOnly(c.somenteLeitura);
        w = l;
        break;
    }
    case TipoCampo::Codigo: {
        auto* cod = new CampoCodificado(pai, ds, c.campo, c.nome, c.codigo);
        texto(cod->Edit);
        cod->Edit->SetReadOnly(c.somenteLeitura);
        codificados_[c.nome] = cod;
        porNome_[cod->Botao->objectName()] = cod->Botao;
        porNome_[cod->Descricao->objectName()] = cod->Descricao;
        w = cod->Edit;
        break;
    }
    }
    w->setObjectName(c.nome);
    if (c.largura) w->setFixedWidth(c.largura);
    if (c.direita) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (c.somenteLeitura && c.tipo != TipoCampo::Marca && c.tipo != TipoCampo::Opcoes && c.tipo != TipoCampo::Exibe) {
        w->setFocusPolicy(Qt::NoFocus);
        ui::SetColor(w, ui::clMenu());
    }
    porNome_[c.nome] = w;
    return w;
}

QWidget* LinhasCampos::controle(const QString& nome) const
{
    const auto it = porNome_.find(nome);
    if (it == porNome_.end()) throw platform::Error(QStringLiteral("Campo de tela '%1' não declarado").arg(nome));
    return it->second;
}

void LinhasCampos::insereApos(const QString& nome, QWidget* w)
{
    // A declared control, or a widget of a row by its name (a coded field's button).
    QWidget* alvo = controle(nome);
    const std::function<bool(QBoxLayout*)> insere = [&](QBoxLayout* h) {
        for (int i = 0; i < h->count(); ++i) {
            QLayoutItem* it = h->itemAt(i);
            QWidget* x = it->widget();
            if (x && (x == alvo || (!alvo && x->objectName() == nome))) {
                h->insertWidget(i + 1, w);
                return true;
            }
            if (auto* dentro = qobject_cast<QBoxLayout*>(it->layout()); dentro && insere(dentro)) return true;
        }
        return false;
    };
    for (int i = 0; i < grade_->count(); ++i) {
        auto* h = qobject_cast<QBoxLayout*>(grade_->itemAt(i)->layout());
        if (h && insere(h)) return;
    }
}

ui::Label* LinhasCampos::rotulo(const QString& nome) const
{
    const auto it = rotulos_.find(nome);
    return it == rotulos_.end() ? nullptr : it->second;
}

CampoCodificado* LinhasCampos::codificado(const QString& nome) const
{
    const auto it = codificados_.find(nome);
    return it == codificados_.end() ? nullptr : it->second;
}

void LinhasCampos::AtualizaDescricoes() const
{
    for (const auto& [nome, c] : codificados_) c->Atualiza();
}

// ---- coded field ---------------------------------------------------------------------

namespace {

// A coded field's search button follows its edit: whatever enables it (the
// screen, HabilitaControles on its container), it stays disabled while the
// edit is disabled or set read-only, where the search would do nothing, and
// comes back as the screen last set it once the edit may be typed in again.
class BotaoSegueEdit : public QObject {
public:
    BotaoSegueEdit(ui::DBEdit* edit, ui::SpeedButton* botao) : QObject(botao), edit_(edit), botao_(botao)
    {
        edit->installEventFilter(this);
        botao->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const bool habilitacao = e->type() == QEvent::EnabledChange;
        const bool leitura = e->type() == QEvent::DynamicPropertyChange &&
                             static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "korvaSomenteLeitura";
        if ((habilitacao || leitura) && !ajustando_) {
            // A change made to the button itself is what the screen asks of it.
            if (watched == botao_ && habilitacao) pedido_ = !botao_->testAttribute(Qt::WA_ForceDisabled);
            segue();
        }
        return false;
    }

private:
    void segue()
    {
        if (!edit_) return;
        // The edit's own settings, not its parents': a disabled page disables the button anyway.
        const bool sim = pedido_ && !edit_->testAttribute(Qt::WA_ForceDisabled) && !edit_->ReadOnly();
        if (sim == !botao_->testAttribute(Qt::WA_ForceDisabled)) return;
        ajustando_ = true;
        botao_->setEnabled(sim);
        ajustando_ = false;
    }
    QPointer<ui::DBEdit> edit_;
    ui::SpeedButton* botao_;
    bool pedido_ = true;
    bool ajustando_ = false;
};

} // namespace

CampoCodificado::CampoCodificado(QWidget* pai, db::DataSource* ds, const QString& campo, const QString& nome, Codificacao c)
    : QObject(nullptr), c_(std::move(c)), linha_(new QHBoxLayout)
{
    Edit = Liga(new ui::DBEdit(pai), ds, campo, "");
    Edit->setObjectName(nome);
    setParent(Edit);
    Botao = BotaoPesquisa(pai, c_.nomeBotao.isEmpty() ? QStringLiteral("b_") + nome : c_.nomeBotao,
                          c_.hint.isEmpty() ? QStringLiteral("F3 Pesquisa") : c_.hint);
    Descricao = RotuloDescricao(pai, c_.nomeDescricao.isEmpty() ? QStringLiteral("lbl_desc_") + nome : c_.nomeDescricao);
    linha_->setSpacing(4);
    linha_->addWidget(Edit);
    linha_->addWidget(Botao);
    linha_->addSpacing(4);
    linha_->addWidget(Descricao, 1);
    Edit->installEventFilter(this);
    new BotaoSegueEdit(Edit, Botao);
    Botao->OnClick = [this](QObject*) { Pesquisa(); };
    Edit->OnEnter = [this](QObject*) {
        db::Field* f = this->campo();
        anterior_ = f ? f->Value() : QVariant();
    };
    Edit->OnExit = [this](QObject*) {
        if (c_.aoSair) c_.aoSair(*this);
        else Verifica();
    };
    // The description follows the record shown (not while the user types);
    // a screen with its own exit check shows it itself.
    link_.OnEvent = [this](db::DataEvent e, db::Field* f) {
        if (verificando_ || c_.aoSair) return;
        if (e == db::DataEvent::FieldChange && f != this->campo() && (!f || f != campoDescricao())) return;
        if (e == db::DataEvent::StateChange || e == db::DataEvent::UpdateData) return;
        // A form kept hidden (a list's record form follows the list's row)
        // reads the description when it is shown, not at every row it passes.
        if (QWidget* janela = Edit->window(); !janela->isVisible()) {
            if (!pendente_) janela->installEventFilter(this);
            pendente_ = true;
            return;
        }
        Atualiza();
    };
    link_.SetDataSource(ds);
}

db::Field* CampoCodificado::campo() const { return Edit->Field(); }

db::Field* CampoCodificado::campoDescricao() const
{
    db::Field* f = campo();
    return f && !c_.campoDescricao.isEmpty() ? f->dataSet().FindField(c_.campoDescricao) : nullptr;
}

void CampoCodificado::mostra(const QString& rotulo, const QString& guardada)
{
    Descricao->SetCaption(rotulo);
    // Written only when it differs, so a look-up alone changes nothing of the row.
    db::Field* d = campoDescricao();
    if (d && Editando(d->dataSet()) && d->AsString() != guardada) d->SetValue(guardada.isEmpty() ? QVariant() : QVariant(guardada));
}

QString CampoCodificado::procura(const QVariant& codigo) const
{
    if (c_.busca) return c_.busca(codigo);
    if (c_.tabela.isEmpty()) return {};
    return RetornaCampo(c_.tabela, c_.descricao, c_.chave, QString(), codigo).toString();
}

void CampoCodificado::Atualiza()
{
    pendente_ = false;
    db::Field* f = campo();
    if (!f || !link_.Active()) {
        Descricao->clear();
        return;
    }
    const QVariant v = f->Value();
    if (db::Field* d = campoDescricao()) Descricao->SetCaption(framework::Vazio(v) ? c_.vazio : d->AsString());
    else Descricao->SetCaption(framework::Vazio(v) ? c_.vazio : procura(v));
}

bool CampoCodificado::Verifica()
{
    db::Field* f = campo();
    if (!f) return false;
    struct Guarda {
        bool& b;
        ~Guarda() { b = false; }
    } guarda{verificando_ = true};
    // A row not being edited keeps the description it has.
    if (campoDescricao() && !Editando(f->dataSet())) {
        Atualiza();
        return true;
    }
    const QVariant v = f->Value();
    if (framework::Vazio(v)) {
        if (!f->IsNull() && Edit->DataSource() && Editando(f->dataSet())) f->Clear();
        mostra(c_.vazio, {});
        if (AoLimpar) AoLimpar(*this);
        return true;
    }
    const QString d = procura(v);
    if (d.isEmpty() && !c_.desconhecido.isEmpty()) {
        ui::Dialogs::MessageDlg(c_.desconhecido, ui::MsgDlgType::Warning, ui::mbOK);
        if (c_.seDesconhecido == SeDesconhecido::Limpa || framework::Vazio(anterior_)) f->Clear();
        else f->SetValue(anterior_);
        const QString outra = framework::Vazio(f->Value()) ? QString() : procura(f->Value());
        mostra(framework::Vazio(f->Value()) ? c_.vazio : outra, outra);
        if (AoLimpar && framework::Vazio(f->Value())) AoLimpar(*this);
        Edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    mostra(d, d);
    anterior_ = v;
    if (AoEncontrar) AoEncontrar(*this);
    return true;
}

bool CampoCodificado::Pesquisa()
{
    if (!Edit->isEnabled() || Edit->ReadOnly()) return false;
    Edit->setFocus(Qt::OtherFocusReason);
    const QVariant v = c_.pesquisar ? c_.pesquisar() : PesquisaCodigo(c_.pesquisa, c_.porPalavra);
    if (framework::Vazio(v)) return false;
    db::Field* f = campo();
    if (!f) return false;
    db::DataSet& d = f->dataSet();
    if (!Editando(d)) d.Edit();
    f->SetValue(v);
    if (c_.aoSair) {
        c_.aoSair(*this);
        return true;
    }
    return Verifica();
}

bool CampoCodificado::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && pendente_ && watched == Edit->window()) {
        watched->removeEventFilter(this);
        ui::guarded([this] { Atualiza(); });
    }
    if (watched == Edit && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
        // A screen's exit check may stop the search's step (Abort); it ends here.
        if (Botao->isEnabled()) ui::guarded([this] { Pesquisa(); });
        return true;
    }
    return QObject::eventFilter(watched, e);
}

} // namespace korva::framework
