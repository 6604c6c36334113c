/*
 * Lists packagings and conservation types and edits one record of each in a form. Each list hands
 * its base the select, the grid columns and the write statements, fills new records through
 * OnNewRecord, and creates its record form in criaDetalhe. The forms bind their controls to the
 * list's data source, so list and form work on the same current record. The packaging form adds a
 * two-way link: Sincroniza brings the controls in line with the record, and escolheTipo writes the
 * picked type back to it.
 */
#include "materials/EmbalagemConservacao.h"

#include "framework/Globais.h"
#include "framework/Tela.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

// The select reads the same six columns that the insert and update below write, so a column added
// to one has to be added to the others to survive a save.
TF_Embalagem::TF_Embalagem(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Embalagem"_s, u"Embalagem"_s, u"Q_Embalagem"_s, u"UpdateSQL1"_s, u"DS_Embalagem"_s},
                       u"SELECT /*PRG #1617*/ E.ID_EMBALAGEM, E.DESCRICAO, E.PESO, E.UTILIZA_EMBALAGEM_PLASTICA,\n"
                        "       E.PESO_EMBALAGEM_PLASTICA, E.TIPO\n"
                        "  FROM KORVA_VEN.EMBALAGEM E\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY E.ID_EMBALAGEM"_s,
                       {{u"ID_EMBALAGEM"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 320}, {u"PESO"_s, u"Peso"_s, 90}})
{
    // Rows are located by OLD_ID_EMBALAGEM, the key before the edit, because the update also
    // assigns ID_EMBALAGEM.
    Comandos(u"insert /*PRG #1617*/ into KORVA_VEN.EMBALAGEM\n"
              "  (ID_EMBALAGEM, DESCRICAO, PESO, UTILIZA_EMBALAGEM_PLASTICA, PESO_EMBALAGEM_PLASTICA, TIPO)\n"
              "values (:ID_EMBALAGEM, :DESCRICAO, :PESO, :UTILIZA_EMBALAGEM_PLASTICA, :PESO_EMBALAGEM_PLASTICA, :TIPO)"_s,
             u"update /*PRG #1617*/ KORVA_VEN.EMBALAGEM\n"
              "   set ID_EMBALAGEM = :ID_EMBALAGEM, DESCRICAO = :DESCRICAO, PESO = :PESO,\n"
              "       UTILIZA_EMBALAGEM_PLASTICA = :UTILIZA_EMBALAGEM_PLASTICA,\n"
              "       PESO_EMBALAGEM_PLASTICA = :PESO_EMBALAGEM_PLASTICA, TIPO = :TIPO\n"
              " where ID_EMBALAGEM = :OLD_ID_EMBALAGEM"_s,
             u"delete /*PRG #1617*/ from KORVA_VEN.EMBALAGEM where ID_EMBALAGEM = :OLD_ID_EMBALAGEM"_s);
    // The key is drawn when the record is created, not when it is saved. The zeros matter too: 0
    // is the unticked value of the plastic checkbox, and Sincroniza tests the weight against 0.
    Q_Embalagem.OnNewRecord = [](DataSet& q) {
        Campo(q, "ID_EMBALAGEM").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_EMBALAGEM"_s));
        for (const char* c : {"PESO", "UTILIZA_EMBALAGEM_PLASTICA", "PESO_EMBALAGEM_PLASTICA"}) Campo(q, c).SetAsInteger(0);
    };
    Q_Embalagem.AfterOpen = [](DataSet& q) {
        Campo(q, "PESO").DisplayFormat = u"#,##0.000"_s;
        Campo(q, "PESO_EMBALAGEM_PLASTICA").DisplayFormat = u"#,##0.000"_s;
    };
}

TF_DetailGrid2* TF_Embalagem::criaDetalhe() { return ui::Form::Create<TF_Embalagem_Detalhe>(*this); }

namespace {
// The positions are a contract with Sincroniza and escolheTipo: 0 stores PEQUENO, 1 stores GRANDE,
// 2 stands for a type typed by hand.
const QStringList kTipos{u"Pequeno"_s, u"Grande"_s, u"Outros"_s};
}

// q_ refers to the list's own query, so the list has to outlive this form.
TF_Embalagem_Detalhe::TF_Embalagem_Detalhe(TF_Embalagem& lista) : TF_DetailGrid2(&lista), q_(lista.Q_Embalagem)
{
    setObjectName(u"F_Embalagem_Detalhe"_s);
    SetCaption(u"Embalagem"_s);
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.Fonte, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_EMBALAGEM"_s, .nome = u"DBEdit1"_s, .largura = 90, .somenteLeitura = true},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 60},
        {.rotulo = u"Peso"_s, .campo = u"PESO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit3"_s, .largura = 110},
        {.rotulo = u"Utiliza Embalagem Plástica"_s, .campo = u"UTILIZA_EMBALAGEM_PLASTICA"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox1"_s, .valores = {u"1"_s, u"0"_s}},
    });
    ClientLayout()->addLayout(Campos->layout());
    GroupBox1 = new ui::GroupBox(u"Embalagem Plástica"_s, Client());
    GroupBox1->setObjectName(u"GroupBox1"_s);
    CamposPlastico = std::make_unique<LinhasCampos>(GroupBox1, &lista.Fonte, std::initializer_list<CampoTela>{
        {.rotulo = u"Peso"_s, .campo = u"PESO_EMBALAGEM_PLASTICA"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit4"_s, .largura = 110},
    });
    ClientLayout()->addWidget(GroupBox1);

    auto* tipo = new QHBoxLayout;
    ComboBox1 = new ui::ComboBox(Client());
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->SetItems(kTipos);
    // DBEdit5 is bound to TIPO while the combo is not bound to any field; the combo reaches TIPO
    // through escolheTipo.
    DBEdit5 = Liga(new ui::DBEdit(Client()), &lista.Fonte, "TIPO", "DBEdit5");
    DBEdit5->setMaxLength(20);
    Maiusculas(DBEdit5);
    tipo->addWidget(Rotulo(Client(), u"Tipo"_s, ComboBox1));
    tipo->addWidget(ComboBox1);
    tipo->addWidget(DBEdit5, 1);
    ClientLayout()->addLayout(tipo);
    ClientLayout()->addStretch(1);
    Campos->get<ui::DBCurrencyEdit>("DBEdit3")->DisplayFormat = u"#,##0.000"_s;
    CamposPlastico->get<ui::DBCurrencyEdit>("DBEdit4")->DisplayFormat = u"#,##0.000"_s;

    Campos->get<ui::DBCheckBox>("DBCheckBox1")->OnClick = [this](QObject*) { Sincroniza(); };
    // Qt emits activated for a choice by the user and not for an index set by code, so the
    // SetItemIndex in Sincroniza does not come back as a call to escolheTipo.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { ui::guarded([&] { escolheTipo(i); }); });
    FirstTabField = Campos->controle(u"DBEdit2"_s);
    resize(500, 300);
}

void TF_Embalagem_Detalhe::FormShow()
{
    TF_DetailGrid2::FormShow();
    Sincroniza();
}

// Can change the record as well as the controls: with the plastic flag off, a leftover plastic
// weight is reset to 0. For example, flag 0 and weight 0.25 put the query in edit mode and store
// 0, while flag 0 and weight 0 leave the record untouched.
void TF_Embalagem_Detalhe::Sincroniza()
{
    if (!isVisible() || !q_.Active() || q_.IsEmpty()) return;
    const bool plastico = Campo(q_, "UTILIZA_EMBALAGEM_PLASTICA").AsInteger() == 1;
    GroupBox1->setEnabled(plastico);
    QWidget* peso = CamposPlastico->controle(u"DBEdit4"_s);
    ui::SetColor(peso, plastico ? ui::clWindow() : ui::clMenu());
    if (!plastico && Campo(q_, "PESO_EMBALAGEM_PLASTICA").AsFloat() != 0) {
        if (!Editando(q_)) q_.Edit();
        Campo(q_, "PESO_EMBALAGEM_PLASTICA").SetAsInteger(0);
    }
    const QString tipo = Campo(q_, "TIPO").AsString();
    // The comparison is exact and in capitals; another text, or an empty type, gives 2 and shows
    // DBEdit5 so that it can be read and edited.
    const int i = tipo == u"PEQUENO"_s ? 0 : tipo == u"GRANDE"_s ? 1 : 2;
    ComboBox1->SetItemIndex(i);
    DBEdit5->setVisible(i == 2);
}

void TF_Embalagem_Detalhe::escolheTipo(int indice)
{
    if (!Editando(q_)) q_.Edit();
    DBEdit5->setVisible(indice == 2);
    if (indice == 0) Campo(q_, "TIPO").SetAsString(u"PEQUENO"_s);
    else if (indice == 1) Campo(q_, "TIPO").SetAsString(u"GRANDE"_s);
    else {
        // Removes a stored PEQUENO or GRANDE, so the hand-typed entry starts blank.
        Campo(q_, "TIPO").Clear();
        DBEdit5->setFocus(Qt::OtherFocusReason);
    }
}

TF_Tipo_Conservacao::TF_Tipo_Conservacao(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Tipo_Conservacao"_s, u"Tipo Conservação"_s, u"Q_Tipo_Conservacao"_s, u"UpdateSQL1"_s,
                               u"DS_Tipo_Conservacao"_s},
                       u"SELECT T.ID_TIPO_CONSERVACAO, T.DESCRICAO\n"
                        "  FROM KORVA_VEN.TIPO_CONSERVACAO T\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY T.ID_TIPO_CONSERVACAO"_s,
                       {{u"ID_TIPO_CONSERVACAO"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 300}})
{
    // Unlike the packaging update, this one leaves the key alone. The delete also compares the old
    // description, so a row whose description was changed in the database after it was read is not
    // matched.
    Comandos(u"insert into KORVA_VEN.TIPO_CONSERVACAO (ID_TIPO_CONSERVACAO, DESCRICAO)\n"
              "values (:ID_TIPO_CONSERVACAO, :DESCRICAO)"_s,
             u"update KORVA_VEN.TIPO_CONSERVACAO set DESCRICAO = :DESCRICAO\n"
              " where ID_TIPO_CONSERVACAO = :OLD_ID_TIPO_CONSERVACAO"_s,
             u"delete from KORVA_VEN.TIPO_CONSERVACAO\n"
              " where ID_TIPO_CONSERVACAO = :OLD_ID_TIPO_CONSERVACAO and DESCRICAO = :OLD_DESCRICAO"_s);
    Q_Tipo_Conservacao.OnNewRecord = [](DataSet& q) {
        Campo(q, "ID_TIPO_CONSERVACAO").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_ID_TIPO_CONSERVACAO"_s));
    };
    // The list has no print command.
    Imprimivel = false;
}

// Reopens the query after the base has run, so each showing reads the rows again.
void TF_Tipo_Conservacao::FormShow()
{
    TF_ListaRegistro::FormShow();
    Q_Tipo_Conservacao.Close();
    Q_Tipo_Conservacao.Open();
}

TF_DetailGrid2* TF_Tipo_Conservacao::criaDetalhe() { return ui::Form::Create<TF_Tipo_Conservacao_Detalhe>(*this); }

TF_Tipo_Conservacao_Detalhe::TF_Tipo_Conservacao_Detalhe(TF_Tipo_Conservacao& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_Tipo_Conservacao_Detalhe"_s);
    SetCaption(u"Tipo Conservação Detalhe"_s);
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.Fonte, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_TIPO_CONSERVACAO"_s, .nome = u"DBEdit1"_s, .largura = 90, .somenteLeitura = true},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 25, .caixa = Caixa::Maiusculas},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"DBEdit2"_s);
    resize(420, 150);
}

} // namespace korva::materials
