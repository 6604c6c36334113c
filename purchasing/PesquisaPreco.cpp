/*
 * Lets buyers search, enter and review supplier price surveys. The list form filters surveys by
 * supplier, period and material. It owns the header dataset that the record form edits directly,
 * so both forms share one current record. The record form adds quoted items and payment terms
 * under that header, and takes the materials on offer from a query that depends on the supplier
 * and on what is already quoted. Items and payments hang on the header's key, so a new survey is
 * saved and put back into edit before its first dependent row. Two entry functions open the list
 * for work, or one survey for reading.
 */
#include "purchasing/PesquisaPreco.h"

#include "framework/Campos.h"
#include "framework/Controles.h"
#include "framework/FiltroCodificado.h"
#include "framework/Globais.h"
#include "framework/ListaDependente.h"
#include "framework/OperadorPesquisa.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PesquisaPrecoCopia.h"
#include "purchasing/PesquisaPrecoItem.h"
#include "framework/Tela.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::purchasing {

using framework::CampoTela;
using framework::LinhasCampos;
using framework::RetornaCampo;
using framework::TipoCampo;
using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Field;
using platform::db::UpdateKind;

// The list that is current now. FormCreate sets it and FormDestroy hands it back to the list that
// was current before.
TF_Pesquisa_Preco_Novo* F_Pesquisa_Preco_Novo = nullptr;

namespace {

// Fixed two decimals, shared by the freight value in the list and the net price of the items.
const char* const kNumero = "##,###,##0.00";

// The survey header as the list reads it; the fields are named by their captions.
const char* const SqlPesquisaPreco =
    "SELECT PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR,\n"
    "       PESQUISA_PRECO_FORNECEDOR.DATA \"Data\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.CODIGO_FORNECEDOR \"Código do Fornecedor\",\n"
    "       FORNECEDOR.RAZAO_SOCIAL \"Razão Social\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.DATA_VALIDADE \"Data de Validade\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.VALOR_FRETE \"Valor do Frete\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.TIPO_PESQUISA_PRECO \"Tipo da Pesquisa de Preço\",\n"
    "       DECODE(PESQUISA_PRECO_FORNECEDOR.TIPO_PESQUISA_PRECO, 'C', 'Consulta', 'T', 'Tabela de Preço', 'P', 'Promoção')"
    " \"Descrição do Tipo de Pesquisa\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.VENDEDOR \"Vendedor\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.TIPO_FRETE \"Tipo de Frete\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.OBSERVACAO \"Observação\",\n"
    "       PESQUISA_PRECO_FORNECEDOR.SEQUENCIAL_TRANSPORTADORA,\n"
    "       TRANSPORTADORA.RAZAO_SOCIAL \"Razão Social da Transportadora\"\n"
    "  FROM KORVA_MAT.PESQUISA_PRECO_FORNECEDOR\n"
    "  JOIN KORVA_MAT.FORNECEDOR ON FORNECEDOR.CODIGO_FORNECEDOR = PESQUISA_PRECO_FORNECEDOR.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_VEN.TRANSPORTADORA ON TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA = PESQUISA_PRECO_FORNECEDOR.SEQUENCIAL_TRANSPORTADORA\n"
    " WHERE PESQUISA_PRECO_FORNECEDOR.CODIGO_FORNECEDOR = DECODE(CAST(:FORNECEDOR AS bigint), CAST(0 AS bigint),"
    " PESQUISA_PRECO_FORNECEDOR.CODIGO_FORNECEDOR, CAST(:FORNECEDOR AS bigint))";

// The materials the supplier may quote, both halves; `extra` restricts each.
QString sqlMateriais(const QString& extra)
{
    // The template for both halves, with %1 standing for the join that ties a material to the
    // supplier. The NOT EXISTS drops materials already quoted in this survey, so the result goes
    // stale whenever an item is added or removed and has to be reopened then.
    const QString metade = u"SELECT MATERIAL.CODIGO_MATERIAL, SUBSTR(MATERIAL.NOME,1,50) MATERIAL, MATERIAL.CODIGO_FAMILIA FAMILIA,\n"
        "       MATERIAL.CODIGO_GRUPO GRUPO, UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA, IDENTIFICACAO.DESCRICAO IDENTIFICACAO\n"
        "  FROM KORVA_MAT.MATERIAL\n"
        "  JOIN KORVA_MAT.UNIDADE_MEDIDA ON UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA = MATERIAL.CODIGO_UNIDADE_MEDIDA\n"
        "  JOIN KORVA_MAT.IDENTIFICACAO ON IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO\n"
        "  %1\n"
        " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR I\n"
        "                    WHERE I.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA_PRECO_FORNECEDOR AS bigint)\n"
        "                      AND I.CODIGO_MATERIAL = MATERIAL.CODIGO_MATERIAL)\n"_s;
    // Materials linked to the supplier one by one. The restriction is appended after the WHERE
    // clause, so `extra` must start with AND, and it must end in a line break or it would run into
    // the UNION ALL that follows.
    const QString direto = metade.arg(u"JOIN KORVA_MAT.MATERIAL_FORNECEDOR ON MATERIAL_FORNECEDOR.CODIGO_MATERIAL = MATERIAL.CODIGO_MATERIAL\n"
        "   AND MATERIAL_FORNECEDOR.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS bigint)"_s) + extra;
    // Materials reached through their family and group, when that pair is registered for the
    // supplier.
    const QString grupo = metade.arg(u"JOIN KORVA_MAT.GRUPO_FORNECEDOR ON GRUPO_FORNECEDOR.CODIGO_FAMILIA = MATERIAL.CODIGO_FAMILIA\n"
        "   AND GRUPO_FORNECEDOR.CODIGO_GRUPO = MATERIAL.CODIGO_GRUPO\n"
        "   AND GRUPO_FORNECEDOR.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS bigint)"_s) + extra;
    // A material linked both directly and through its group comes out of the UNION ALL twice, and
    // the outer DISTINCT folds the two rows into one. The name order matters to PesquisaMaterial,
    // which stops at the first match.
    return u"SELECT DISTINCT * FROM (\n"_s + direto + u"UNION ALL\n"_s + grupo +
           u") X\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY MATERIAL"_s;
}

// Sets one display format on several fields. A name the dataset lacks is skipped without an error,
// so a misspelt field simply keeps its default format.
void formata(DataSet& q, std::initializer_list<const char*> campos, const char* formato)
{
    for (const char* c : campos)
        if (Field* f = q.FindField(QString::fromUtf8(c))) f->DisplayFormat = QString::fromUtf8(formato);
}

// Puts widgets side by side in a new layout that has no parent yet. The caller must add it to
// another layout, which then takes ownership.
QHBoxLayout* linha(std::initializer_list<QWidget*> ws, bool stretch = true)
{
    auto* l = new QHBoxLayout;
    l->setSpacing(6);
    for (QWidget* w : ws) l->addWidget(w);
    if (stretch) l->addStretch(1);
    return l;
}

} // namespace

// ---- the list -----------------------------------------------------------------

TF_Pesquisa_Preco_Novo::TF_Pesquisa_Preco_Novo(QWidget* owner)
    : TF_Cadastro(owner, Q_Pesquisa_Preco, DS_Pesquisa_Preco), Q_Pesquisa_Preco(u"Data_Base"_s),
      DS_Pesquisa_Preco(&Q_Pesquisa_Preco)
{
    setObjectName(u"F_Pesquisa_Preco_Novo"_s);
    SetCaption(u"Pesquisa de Preço"_s);
    Q_Pesquisa_Preco.Name = u"Q_Pesquisa_Preco"_s;
    // The text ends inside its WHERE clause, so further conditions can be appended as AND lines.
    // The DECODE makes the supplier filter optional: with :FORNECEDOR = 0 the column is compared
    // with itself and all suppliers pass, while with 57 only supplier 57 does.
    Q_Pesquisa_Preco.SQL().SetText(QString::fromUtf8(SqlPesquisaPreco));
    // Changes stay in the dataset's cache until they are applied. The statements below then write
    // them, because the joined and captioned SELECT does not map directly onto the table.
    Q_Pesquisa_Preco.SetCachedUpdates(true);
    Q_Pesquisa_Preco.SetUpdateObject(&UpdateSQL1);
    // The statements take the captioned fields through the handler below.
    UpdateSQL1.InsertSQL().SetText(u"insert into KORVA_MAT.PESQUISA_PRECO_FORNECEDOR (ID_PESQUISA_PRECO_FORNECEDOR, DATA, CODIGO_FORNECEDOR, DATA_VALIDADE,\n"
        "       VALOR_FRETE, TIPO_PESQUISA_PRECO, VENDEDOR, TIPO_FRETE, OBSERVACAO, SEQUENCIAL_TRANSPORTADORA)\n"
        "values (:ID_PESQUISA_PRECO_FORNECEDOR, TRUNC(CAST(:DATA AS timestamp)), :CODIGO_FORNECEDOR, TRUNC(CAST(:DATA_VALIDADE AS timestamp)),\n"
        "       NVL(CAST(:VALOR_FRETE AS numeric), 0), :TIPO_PESQUISA_PRECO, :VENDEDOR, :TIPO_FRETE, :OBSERVACAO, :SEQUENCIAL_TRANSPORTADORA)"_s);
    // The key is matched by its OLD_ value, the one the record had when it was read. TRUNC removes
    // any time of day from both dates, and an empty freight value is written as 0.
    UpdateSQL1.ModifySQL().SetText(u"update KORVA_MAT.PESQUISA_PRECO_FORNECEDOR\n"
        "   set DATA = TRUNC(CAST(:DATA AS timestamp)), CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
        "       DATA_VALIDADE = TRUNC(CAST(:DATA_VALIDADE AS timestamp)), VALOR_FRETE = NVL(CAST(:VALOR_FRETE AS numeric), 0),\n"
        "       TIPO_PESQUISA_PRECO = :TIPO_PESQUISA_PRECO, VENDEDOR = :VENDEDOR, TIPO_FRETE = :TIPO_FRETE,\n"
        "       OBSERVACAO = :OBSERVACAO, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA\n"
        " where ID_PESQUISA_PRECO_FORNECEDOR = :OLD_ID_PESQUISA_PRECO_FORNECEDOR"_s);
    UpdateSQL1.DeleteSQL().SetText(u"delete from KORVA_MAT.PESQUISA_PRECO_FORNECEDOR where ID_PESQUISA_PRECO_FORNECEDOR = :OLD_ID_PESQUISA_PRECO_FORNECEDOR"_s);
    // Writes one cached change. SetParams fills what it can match by name, and the loop then
    // supplies the parameters whose fields carry captions. The survey's key and
    // SEQUENCIAL_TRANSPORTADORA are not in the table below, so they depend on SetParams alone and
    // it has to run first.
    Q_Pesquisa_Preco.OnUpdateRecord = [this](DataSet& q, UpdateKind kind, platform::db::UpdateAction& action) {
        UpdateSQL1.SetParams(kind);
        auto& cmd = UpdateSQL1.QueryOf(kind);
        // The delete statement takes nothing but the old key, so there are no captioned parameters
        // to fill.
        if (kind != UpdateKind::Delete) {
            // Pairs a statement parameter with the caption of its field. A new captioned column
            // needs an entry here as well as a place in the SELECT, the insert and the update.
            static const std::pair<const char*, const char*> campos[] = {
                {"DATA", "Data"}, {"CODIGO_FORNECEDOR", "Código do Fornecedor"}, {"DATA_VALIDADE", "Data de Validade"},
                {"VALOR_FRETE", "Valor do Frete"}, {"TIPO_PESQUISA_PRECO", "Tipo da Pesquisa de Preço"},
                {"VENDEDOR", "Vendedor"}, {"TIPO_FRETE", "Tipo de Frete"}, {"OBSERVACAO", "Observação"}};
            for (const auto& [param, campo] : campos) {
                const Field& f = q.FieldByName(QString::fromUtf8(campo));
                auto& p = cmd.ParamByName(QString::fromLatin1(param));
                // The type is taken from the field, so that an empty value, such as a missing
                // validity date, still goes out with a data type.
                p.SetDataType(f.DataType());
                p.SetValue(q.newValueFor(f.Index()));
            }
        }
        UpdateSQL1.ExecSQL(kind);
        // Tells the dataset that the record has been written here, so that it does not try to
        // apply the change itself.
        action = platform::db::UpdateAction::Applied;
    };
    // Runs at each opening, so every search started from the panel shows its result with these
    // formats.
    Q_Pesquisa_Preco.AfterOpen = [this](DataSet& q) {
        formata(q, {"Valor do Frete"}, kNumero);
        formata(q, {"Data", "Data de Validade"}, "dd/mm/yyyy");
        (void)this;
    };
    // Fills a new survey. The key is drawn from the sequence now and not at saving time, because
    // the record form opens its items and payments by this key while the header is still unsaved.
    // An insert that is cancelled therefore uses up a number.
    Q_Pesquisa_Preco.OnNewRecord = [this](DataSet& q) {
        framework::Campo(q, "ID_PESQUISA_PRECO_FORNECEDOR")
            .SetValue(qint64(framework::ProximoSequencial(u"KORVA_MAT.SQ_PESQUISA_PRECO_FORNECEDOR"_s)));
        q.FieldByName(u"Tipo da Pesquisa de Preço"_s).SetAsString(u"C"_s);
        q.FieldByName(u"Tipo de Frete"_s).SetAsString(u"C"_s);
        // Supplier 0 stands for "all" in the search, never for a survey's supplier.
        if (Fornecedor() != 0) {
            q.FieldByName(u"Código do Fornecedor"_s).SetValue(Fornecedor());
            q.FieldByName(u"Razão Social"_s).SetAsString(Label3->text());
        }
        // Midnight today, in line with the TRUNC in the statements. The survey starts out valid
        // for the day it is made until the user enters a later validity.
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        framework::Campo(q, "Data").SetAsDateTime(hoje);
        q.FieldByName(u"Data de Validade"_s).SetAsDateTime(hoje);
    };
    Q_Pesquisa_Preco.BeforePost = [](DataSet& q) {
        // Stored 0 when empty; the list shows what is stored.
        if (q.FieldByName(u"Valor do Frete"_s).IsNull()) q.FieldByName(u"Valor do Frete"_s).SetAsFloat(0);
        // The description comes from a DECODE in the SELECT, which is not run again when a record
        // is posted. It is worked out here so that the list shows it at once: type T gives "Tabela
        // de Preço". These texts must stay the same as those in the DECODE.
        const QString tipo = q.FieldByName(u"Tipo da Pesquisa de Preço"_s).AsString();
        Field& d = q.FieldByName(u"Descrição do Tipo de Pesquisa"_s);
        if (tipo == QLatin1String("C")) d.SetAsString(u"Consulta"_s);
        else if (tipo == QLatin1String("T")) d.SetAsString(u"Tabela de Preço"_s);
        else if (tipo == QLatin1String("P")) d.SetAsString(u"Promoção"_s);
    };
    Q_Pesquisa_Preco.AfterPost = [this](DataSet&) {
        // The supplier of a posted survey stays.
        if (auto* d = F_Pesquisa_Preco_Novo_Detalhe) {
            // FormShow already locks both controls for an existing survey. This covers a new one
            // that is saved while its form stays open, as happens when the first item or payment
            // is added.
            framework::Habilita(d->DBEdit1, false);
            d->b_fornecedor->setEnabled(false);
        }
    };

    B_Copiar = AddButton(u"B_Copiar"_s, u"&Copiar Pesquisa"_s, u"Copia a pesquisa corrente"_s,
                         u"adiciona"_s);
    B_Copiar->OnClick = [this](QObject* s) { B_CopiarClick(s); };

    // The search panel: supplier (0 = all), period, material.
    Panel1 = new ui::Panel(Client());
    Panel1->setObjectName(u"Panel1"_s);
    auto* g = new QGridLayout(Panel1);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(6);
    // The search offers suppliers that share a family and group with the session user where that
    // user has Confirma_Compra = '1'. A supplier may match through several groups, hence the
    // DISTINCT.
    Fornecedores = new framework::FiltroCodificado(Panel1, u"Edit1"_s, {
        .tabela = u"KORVA_MAT.Fornecedor"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s, .vazio = u"<Todos>"_s,
        .pesquisar = [] { return framework::PesquisaCodigo2(
            u"SELECT DISTINCT F.razao_social \"Razão Social\", F.codigo_fornecedor \"Código\", F.cgc \"CGC\",\n"
            "       F.nome_fantasia \"Fantasia\"\n"
            "  FROM KORVA_MAT.Fornecedor F, KORVA_MAT.Grupo_Fornecedor GF, KORVA_MAT.Grupo_Usuario GU\n"
            " WHERE GF.Codigo_Fornecedor = F.Codigo_Fornecedor AND GF.Codigo_Familia = GU.Codigo_Familia"
            " AND GF.Codigo_Grupo = GU.Codigo_Grupo\n"
            "   AND GU.Usuario = trim(session_user) AND GU.Confirma_Compra = '1'"_s); },
        .nomeBotao = u"b_fornecedor"_s, .nomeDescricao = u"Label3"_s});
    Materiais = new framework::FiltroCodificado(Panel1, u"Edit2"_s, {
        .pesquisa = u"select nome \"Nome\", codigo_material \"Código\" from korva_mat.material"
                    " where nome like :wordsearch order by nome"_s,
        .tabela = u"KORVA_MAT.Material"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_MATERIAL"_s,
        .nomeBotao = u"b_material"_s, .nomeDescricao = u"Label4"_s});
    // These members are shortcuts to the controls that the two coded filters have built. The
    // filters still govern them.
    Edit1 = Fornecedores->Edit;
    b_fornecedor = Fornecedores->Botao;
    Label3 = Fornecedores->Descricao;
    Label3->setMinimumWidth(260);
    Edit2 = Materiais->Edit;
    b_material = Materiais->Botao;
    Label4 = Materiais->Descricao;
    CheckBox1 = new ui::CheckBox(u"Período"_s, Panel1);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    DateEdit1 = new ui::DateEdit(Panel1);
    DateEdit1->setObjectName(u"DateEdit1"_s);
    DateEdit2 = new ui::DateEdit(Panel1);
    DateEdit2->setObjectName(u"DateEdit2"_s);
    auto* periodo = new QHBoxLayout;
    // The braced list needs a single element type, so each pointer is cast to QWidget* before it
    // goes in.
    for (QWidget* w : {static_cast<QWidget*>(DateEdit1), static_cast<QWidget*>(new ui::Label(u"a"_s, Panel1)),
                       static_cast<QWidget*>(DateEdit2)})
        periodo->addWidget(w);
    DateEdit1->setFixedWidth(110);
    DateEdit2->setFixedWidth(110);
    periodo->addStretch(1);
    CheckBox2 = new ui::CheckBox(u"Material"_s, Panel1);
    CheckBox2->setObjectName(u"CheckBox2"_s);
    b_executa = framework::Botao(Panel1, u"b_executa"_s, u"E&xecuta"_s, u"localiza"_s, 80, u"Executa a pesquisa"_s);
    g->addWidget(framework::Rotulo(Panel1, u"Fornecedor"_s, Edit1), 0, 0);
    g->addLayout(Fornecedores->linha(), 0, 1);
    g->addWidget(CheckBox1, 1, 0);
    g->addLayout(periodo, 1, 1);
    g->addWidget(CheckBox2, 2, 0);
    g->addLayout(Materiais->linha(), 2, 1);
    // Spans the three filter rows, so the button sits centred at their right.
    g->addWidget(b_executa, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    g->setColumnStretch(1, 1);
    ClientLayout()->addWidget(Panel1);

    DBGrid1 = Grade("DBGrid1", {{u"Data"_s, u"Data"_s, 85},
                                {u"Código do Fornecedor"_s, u"Código"_s, 65},
                                {u"Razão Social"_s, u"Razão Social"_s, 260},
                                {u"Data de Validade"_s, u"Data de Validade"_s, 115},
                                {u"Valor do Frete"_s, u"Valor do Frete"_s, 95},
                                {u"Descrição do Tipo de Pesquisa"_s, u"Tipo de Pesquisa"_s, 115},
                                {u"Vendedor"_s, u"Vendedor"_s, 120}});
    // FormCreate casts Registro to this class without a check, so the factory must go on producing
    // this type. The form gets a reference to the list and works on the list's own dataset.
    CriaRegistro = [this] { return ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe>(*this); };

    CheckBox1->OnClick = [this](QObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](QObject* s) { CheckBox2Click(s); };
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    resize(920, 520);
}

void TF_Pesquisa_Preco_Novo::FormCreate()
{
    // Remembers the list that was current, since one may be opened over another. With list A open,
    // a list B opened by MostraPesquisaPreco keeps A here and gives it back when it is destroyed.
    anterior_ = F_Pesquisa_Preco_Novo;
    F_Pesquisa_Preco_Novo = this;
    TF_Cadastro::FormCreate();
    // Has to follow the base call, because Registro is set there.
    F_Pesquisa_Preco_Novo_Detalhe = static_cast<TF_Pesquisa_Preco_Novo_Detalhe*>(Registro);
}

void TF_Pesquisa_Preco_Novo::FormShow()
{
    TF_Cadastro::FormShow();
    // The period and material filters start switched off. Their check boxes turn them on.
    DateEdit1->setEnabled(false);
    DateEdit2->setEnabled(false);
    Materiais->Habilita(false);
    // Keeps the statement as it was before any filter was appended. b_executaClick starts from
    // this copy on each search.
    sql = Q_Pesquisa_Preco.SQL().Text();
}

void TF_Pesquisa_Preco_Novo::FormDestroy()
{
    TF_Cadastro::FormDestroy();
    // AfterPost tests this pointer before it touches the record form, so it must not outlive the
    // form.
    F_Pesquisa_Preco_Novo_Detalhe = nullptr;
    // Leaves the global alone if another list has become current in the meantime.
    if (F_Pesquisa_Preco_Novo == this) F_Pesquisa_Preco_Novo = anterior_;
}

void TF_Pesquisa_Preco_Novo::FormClose(ui::CloseAction& action)
{
    TF_Cadastro::FormClose(action);
    // A list opened without ShowModal has no caller waiting to free it, so it frees itself on
    // closing. CloseAction::None means the close was refused, and in that case the form has to
    // stay alive.
    if (LiberaAoFechar && action != ui::CloseAction::None) action = ui::CloseAction::Free;
}

// A result of 0 means that no supplier is chosen, which the query reads as all suppliers.
qint64 TF_Pesquisa_Preco_Novo::Fornecedor() const { return Fornecedores->Codigo(); }
qint64 TF_Pesquisa_Preco_Novo::Material() const { return Materiais->Codigo(); }

void TF_Pesquisa_Preco_Novo::B_CopiarClick(QObject*)
{
    // Nothing to copy without a current survey.
    if (!Q_Pesquisa_Preco.Active() || Q_Pesquisa_Preco.IsEmpty()) return;
    auto* copia = ui::Form::Create<TF_Pesquisa_Preco_Copia>();
    // Frees the copy form on leaving the function, also when ShowModal ends in an exception.
    ui::FreeAtExit libera(copia);
    copia->ShowModal();
}

void TF_Pesquisa_Preco_Novo::CheckBox1Click(QObject*)
{
    // Switching the period off also empties both dates, so no old range is left behind in the
    // disabled fields.
    const bool on = CheckBox1->Checked();
    DateEdit1->setEnabled(on);
    DateEdit2->setEnabled(on);
    if (on) {
        DateEdit1->setFocus(Qt::OtherFocusReason);
    } else {
        DateEdit1->clear();
        DateEdit2->clear();
    }
}

void TF_Pesquisa_Preco_Novo::CheckBox2Click(QObject*)
{
    Materiais->Habilita(CheckBox2->Checked());
    if (CheckBox2->Checked()) Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_Pesquisa_Preco_Novo::b_executaClick(QObject*)
{
    // Checked before the query is closed, so a refused search leaves the current result on the
    // screen. Without this test the search would look for material 0.
    if (CheckBox2->Checked() && Material() == 0) {
        ui::Dialogs::MessageDlg(u"Precisa digitar um material !"_s, ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    }
    ui::HourGlass wait;
    Q_Pesquisa_Preco.Close();
    // Goes back to the statement without filters. Otherwise each search would append its
    // conditions to those of the one before, and a filter since switched off would still apply.
    if (!sql.isEmpty()) Q_Pesquisa_Preco.SQL().SetText(sql);
    Q_Pesquisa_Preco.ParamByName(u"fornecedor"_s).SetAsInteger(Fornecedor());
    if (CheckBox1->Checked()) {
        // BETWEEN includes both ends. Survey dates are stored without a time of day, so a survey
        // dated on the last day of the period is found too. The line is added before its
        // parameters are set, because they exist only once the text names them.
        Q_Pesquisa_Preco.SQL().Add(u"AND PESQUISA_PRECO_FORNECEDOR.DATA BETWEEN CAST(:data_inicial AS timestamp) AND CAST(:data_final AS timestamp)"_s);
        Q_Pesquisa_Preco.ParamByName(u"data_inicial"_s).SetAsDate(DateEdit1->Date());
        Q_Pesquisa_Preco.ParamByName(u"data_final"_s).SetAsDate(DateEdit2->Date());
    }
    if (CheckBox2->Checked()) {
        // The condition is spread over three added lines, and the last one closes the parenthesis.
        // EXISTS is used and not a join, so a survey appears once however many of its items quote
        // the material.
        Q_Pesquisa_Preco.SQL().Add(u"AND   EXISTS(SELECT * FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR"_s);
        Q_Pesquisa_Preco.SQL().Add(u"WHERE ITEM_PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR"_s);
        Q_Pesquisa_Preco.SQL().Add(u"AND   ITEM_PESQUISA_PRECO_FORNECEDOR.CODIGO_MATERIAL = CAST(:MATERIAL AS bigint))"_s);
        Q_Pesquisa_Preco.ParamByName(u"MATERIAL"_s).SetAsInteger(Material());
    }
    Q_Pesquisa_Preco.Open();
}

// ---- the record form -------------------------------------------------------------

TF_Pesquisa_Preco_Novo_Detalhe::TF_Pesquisa_Preco_Novo_Detalhe(TF_Pesquisa_Preco_Novo& lista)
    : TF_DetailGrid2(&lista), Lista(lista), Q_Item(u"Data_Base"_s), DS_Item(&Q_Item),
      Q_Forma_Pagamento(u"Data_Base"_s), DS_Forma_Pagamento(&Q_Forma_Pagamento), Q_Material(u"Data_Base"_s),
      DS_Material(&Q_Material), Q_Conversao(u"Data_Base"_s), Q_Dados(u"Data_Base"_s),
      Q_Soma(u"Data_Base"_s)
{
    setObjectName(u"F_Pesquisa_Preco_Novo_Detalhe"_s);
    SetCaption(u"Detalhe da Pesquisa de Preço"_s);

    Q_Item.Name = u"Q_Item"_s;
    // The net price is calculated by a database function from the price, the three discounts and
    // IPI, so it is not a stored column. U describes the unit of the quote and U1 the material's
    // own unit. Both are left joins, so an item without a matching unit is still listed.
    Q_Item.SQL().SetText(u"SELECT I.ID_ITEM_PESQ_PRECO_FORNECEDOR, I.ID_PESQUISA_PRECO_FORNECEDOR, I.CODIGO_MATERIAL, I.PRECO, I.DESCONTO,\n"
        "       I.DESCONTO_PROMOCIONAL, I.DESCONTO_OUTROS, I.ICMS, I.IPI, I.UNIDADE_MEDIDA, I.FATOR_CONVERSAO, I.COMPRA_MINIMA,\n"
        "       I.DISPONIBILIDADE, I.QUANTIDADE_EMBALAGEM, SUBSTR(M.NOME,1,50) MATERIAL,\n"
        "       KORVA_MAT.CALCULA_PRECO_LIQUIDO(I.PRECO, I.DESCONTO, I.DESCONTO_PROMOCIONAL, I.DESCONTO_OUTROS, I.IPI) PRECO_LIQUIDO,\n"
        "       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, U1.DESCRICAO DESCRICAO_UNIDADE_MEDIDA1\n"
        "  FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR I\n"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = I.UNIDADE_MEDIDA\n"
        "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U1 ON U1.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA\n"
        " WHERE I.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA_PRECO_FORNECEDOR AS bigint)\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */\n"
        "ORDER BY I.ID_ITEM_PESQ_PRECO_FORNECEDOR"_s);
    Q_Item.SetCachedUpdates(true);
    Q_Item.SetUpdateObject(&UpdateSQL1);
    // Figures left empty are stored as 0, except the promotional and other discounts, which are
    // stored as they are and may stay null. The net price and the descriptions are read-only
    // results of the SELECT and do not appear here.
    UpdateSQL1.InsertSQL().SetText(u"insert into KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR (ID_ITEM_PESQ_PRECO_FORNECEDOR, ID_PESQUISA_PRECO_FORNECEDOR,\n"
        "       CODIGO_MATERIAL, PRECO, DESCONTO, ICMS, IPI, UNIDADE_MEDIDA, FATOR_CONVERSAO, COMPRA_MINIMA, DISPONIBILIDADE,\n"
        "       QUANTIDADE_EMBALAGEM, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS)\n"
        "values (:ID_ITEM_PESQ_PRECO_FORNECEDOR, :ID_PESQUISA_PRECO_FORNECEDOR, :CODIGO_MATERIAL, NVL(CAST(:PRECO AS numeric), 0),\n"
        "       NVL(CAST(:DESCONTO AS numeric), 0), NVL(CAST(:ICMS AS numeric), 0), NVL(CAST(:IPI AS numeric), 0), :UNIDADE_MEDIDA,\n"
        "       NVL(CAST(:FATOR_CONVERSAO AS numeric), 0), NVL(CAST(:COMPRA_MINIMA AS numeric), 0),\n"
        "       NVL(CAST(:DISPONIBILIDADE AS numeric), 0), NVL(CAST(:QUANTIDADE_EMBALAGEM AS numeric), 0),\n"
        "       :DESCONTO_PROMOCIONAL, :DESCONTO_OUTROS)"_s);
    UpdateSQL1.ModifySQL().SetText(u"update KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR\n"
        "   set CODIGO_MATERIAL = :CODIGO_MATERIAL, PRECO = NVL(CAST(:PRECO AS numeric), 0), DESCONTO = NVL(CAST(:DESCONTO AS numeric), 0),\n"
        "       ICMS = NVL(CAST(:ICMS AS numeric), 0), IPI = NVL(CAST(:IPI AS numeric), 0), UNIDADE_MEDIDA = :UNIDADE_MEDIDA,\n"
        "       FATOR_CONVERSAO = NVL(CAST(:FATOR_CONVERSAO AS numeric), 0), COMPRA_MINIMA = NVL(CAST(:COMPRA_MINIMA AS numeric), 0),\n"
        "       DISPONIBILIDADE = NVL(CAST(:DISPONIBILIDADE AS numeric), 0),\n"
        "       QUANTIDADE_EMBALAGEM = NVL(CAST(:QUANTIDADE_EMBALAGEM AS numeric), 0),\n"
        "       DESCONTO_PROMOCIONAL = :DESCONTO_PROMOCIONAL, DESCONTO_OUTROS = :DESCONTO_OUTROS\n"
        " where ID_ITEM_PESQ_PRECO_FORNECEDOR = :OLD_ID_ITEM_PESQ_PRECO_FORNECEDOR"_s);
    UpdateSQL1.DeleteSQL().SetText(u"delete from KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR where ID_ITEM_PESQ_PRECO_FORNECEDOR = :OLD_ID_ITEM_PESQ_PRECO_FORNECEDOR"_s);
    Q_Item.AfterOpen = [](DataSet& q) {
        // Every decimal the column keeps: a price of 9,1234 shows as stored.
        formata(q, {"PRECO", "FATOR_CONVERSAO"}, "##,###,##0.00####");
        formata(q, {"PRECO_LIQUIDO"}, kNumero);
        formata(q, {"COMPRA_MINIMA", "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM"}, "##,###,##0.00#");
        // At least two decimals and at most four: 12.5 shows as 12.50, and 12.125 keeps its third
        // decimal.
        formata(q, {"DESCONTO", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ICMS", "IPI"}, "##0.00##");
    };
    // Fills a new item from two other datasets: the current row of Q_Material and the default
    // conversion in Q_Conversao. AdicionaItem must have opened the conversion for that same
    // material first, or the item would get the unit and factor of another one.
    Q_Item.OnNewRecord = [this](DataSet& q) {
        framework::Campo(q, "ID_ITEM_PESQ_PRECO_FORNECEDOR")
            .SetValue(qint64(framework::ProximoSequencial(u"KORVA_MAT.SQ_ITEM_PESQ_PRECO_FORNECEDOR"_s)));
        const QVariant id = Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value();
        framework::Campo(q, "ID_PESQUISA_PRECO_FORNECEDOR").SetValue(id);
        framework::Campo(q, "CODIGO_MATERIAL").SetValue(framework::Campo(Q_Material, "CODIGO_MATERIAL").Value());
        framework::Campo(q, "MATERIAL").SetValue(framework::Campo(Q_Material, "MATERIAL").Value());
        // The item starts in the unit of the default conversion and not in the material's own
        // unit. The own unit is only shown beside it, through DESCRICAO_UNIDADE_MEDIDA1.
        framework::Campo(q, "UNIDADE_MEDIDA").SetValue(framework::Campo(Q_Conversao, "UNIDADE_MEDIDA_CONVERSAO").Value());
        framework::Campo(q, "FATOR_CONVERSAO").SetValue(framework::Campo(Q_Conversao, "FATOR_CONVERSAO").Value());
        framework::Campo(q, "DESCRICAO_UNIDADE_MEDIDA1").SetValue(framework::Campo(Q_Material, "UNIDADE_MEDIDA").Value());
        for (const char* c : {"PRECO", "DESCONTO", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "PRECO_LIQUIDO", "COMPRA_MINIMA",
                              "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM"})
            q.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
        // Proposes the tax rates of an item already stored for this survey, to spare typing them
        // again. The query has no ORDER BY, so with differing rates any of the stored items may
        // supply them. The first item of a survey gets 0 for both.
        Q_Dados.Close();
        Q_Dados.ParamByName(u"ID"_s).SetValue(id);
        Q_Dados.Open();
        const bool tem = !Q_Dados.IsEmpty();
        framework::Campo(q, "ICMS").SetAsFloat(tem ? framework::Campo(Q_Dados, "ICMS").AsFloat() : 0);
        framework::Campo(q, "IPI").SetAsFloat(tem ? framework::Campo(Q_Dados, "IPI").AsFloat() : 0);
        Q_Dados.Close();
    };
    // Lets the item form do its calculation before the row is posted. The pointer is null before
    // FormCreate has made that form and again after FormDestroy.
    Q_Item.BeforePost = [this](DataSet&) {
        if (F_Pesquisa_Preco_Novo_Detalhe_Item) F_Pesquisa_Preco_Novo_Detalhe_Item->Calcula_Precos();
    };

    Q_Forma_Pagamento.Name = u"Q_Forma_Pagamento"_s;
    Q_Forma_Pagamento.SQL().SetText(u"SELECT P.ID_PAG_PES_PRECO_FORNECEDOR, P.ID_PESQUISA_PRECO_FORNECEDOR, P.CODIGO_FORMA_PAGAMENTO, TRUNC(P.DATA) DATA,\n"
        "       P.PERCENTUAL, F.DESCRICAO FORMA_PAGAMENTO\n"
        "  FROM KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR P\n"
        "  LEFT JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO\n"
        " WHERE P.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA_PRECO_FORNECEDOR AS bigint)\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */\n"
        "ORDER BY P.ID_PAG_PES_PRECO_FORNECEDOR"_s);
    Q_Forma_Pagamento.SetCachedUpdates(true);
    Q_Forma_Pagamento.SetUpdateObject(&UpdateSQL2);
    UpdateSQL2.InsertSQL().SetText(u"insert into KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR (ID_PAG_PES_PRECO_FORNECEDOR, ID_PESQUISA_PRECO_FORNECEDOR,\n"
        "       CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL)\n"
        "values (:ID_PAG_PES_PRECO_FORNECEDOR, :ID_PESQUISA_PRECO_FORNECEDOR, :CODIGO_FORMA_PAGAMENTO, TRUNC(CAST(:DATA AS timestamp)),\n"
        "       NVL(CAST(:PERCENTUAL AS numeric), 0))"_s);
    UpdateSQL2.ModifySQL().SetText(u"update KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR\n"
        "   set CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO, DATA = TRUNC(CAST(:DATA AS timestamp)),\n"
        "       PERCENTUAL = NVL(CAST(:PERCENTUAL AS numeric), 0)\n"
        " where ID_PAG_PES_PRECO_FORNECEDOR = :OLD_ID_PAG_PES_PRECO_FORNECEDOR"_s);
    UpdateSQL2.DeleteSQL().SetText(u"delete from KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR where ID_PAG_PES_PRECO_FORNECEDOR = :OLD_ID_PAG_PES_PRECO_FORNECEDOR"_s);
    Q_Forma_Pagamento.AfterOpen = [](DataSet& q) {
        formata(q, {"PERCENTUAL"}, "##,###,##0.00%");
        formata(q, {"DATA"}, "dd/mm/yyyy");
    };
    // Proposes what is still missing to 100%. With stored payments of 30 and 45 the new one starts
    // at 25, and with 100 or more it is refused. The test comes before the sequence is read, so a
    // refusal uses up no number.
    Q_Forma_Pagamento.OnNewRecord = [this](DataSet& q) {
        const double soma = SomaPercentual();
        if (soma >= 100) {
            ui::Dialogs::MessageDlg(u"Percentual atingiu ou ultrapassou 100% !"_s, ui::MsgDlgType::Information, ui::mbOK);
            throw platform::Abort();
        }
        framework::Campo(q, "ID_PAG_PES_PRECO_FORNECEDOR")
            .SetValue(qint64(framework::ProximoSequencial(u"KORVA_MAT.SQ_PAG_PES_PRECO_FORNECEDOR"_s)));
        framework::Campo(q, "ID_PESQUISA_PRECO_FORNECEDOR")
            .SetValue(Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value());
        framework::Campo(q, "PERCENTUAL").SetAsFloat(100 - soma);
    };

    Q_Material.Name = u"Q_Material"_s;
    Q_Material.ReadOnly = true;
    // With no restriction this is the full list on offer. PesquisaMaterial builds its own query
    // from the same text with a condition added.
    Q_Material.SQL().SetText(sqlMateriais(QString()));
    // Reads only the conversion marked as default. AdicionaItem turns a material away when this
    // returns nothing.
    Q_Conversao.SQL().SetText(u"SELECT UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT FROM KORVA_MAT.CONVERSAO_UNIDADE\n"
        " WHERE CODIGO_MATERIAL=CAST(:material AS bigint) AND UNIDADE_DEFAULT=1"_s);
    Q_Dados.SQL().SetText(u"SELECT ICMS, IPI FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR WHERE ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID AS bigint)"_s);
    Q_Soma.SQL().SetText(u"SELECT SUM(PAGAMENTO_PES_PRECO_FORNECEDOR.PERCENTUAL) TOTAL FROM KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR\n"
        " WHERE PAGAMENTO_PES_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID AS bigint)"_s);

    // The header and closing fields are bound to the list's dataset. This form keeps no copy, so
    // what is typed here is at once part of the list's current record.
    auto* ds = &Lista.DS_Pesquisa_Preco;

    // Header: supplier (only while the survey is new), date, type.
    Panel1 = new ui::Panel(Client());
    Panel1->setObjectName(u"Panel1"_s);
    Cabecalho = std::make_unique<LinhasCampos>(Panel1, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Fornecedor"_s, .campo = u"Código do Fornecedor"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_MAT.Fornecedor"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s,
                    .pesquisar = [] { return framework::PesquisaCodigo2(
                        u"SELECT razao_social \"Nome\", codigo_fornecedor \"Código\", nome_fantasia \"Nome Fantasia\""
                        " FROM KORVA_MAT.Fornecedor"_s); },
                    .nomeBotao = u"b_fornecedor"_s, .nomeDescricao = u"DBText1"_s, .campoDescricao = u"Razão Social"_s}},
        {.rotulo = u"Data"_s, .campo = u"Data"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit1"_s, .largura = 110},
        {.rotulo = u"Tipo"_s, .campo = u"Tipo da Pesquisa de Preço"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup1"_s,
         .mesmaLinha = true, .itens = {u"Consulta"_s, u"Tabela de Preço"_s, u"Promoção"_s}, .valores = {u"C"_s, u"T"_s, u"P"_s},
         .colunas = 3},
    });
    Cabecalho->layout()->setContentsMargins(4, 4, 4, 4);
    // The controls are looked up by the names given in the field list above, so a name changed
    // there must be changed here too.
    DBEdit1 = Cabecalho->get<ui::DBEdit>("DBEdit1");
    b_fornecedor = Cabecalho->get<ui::SpeedButton>("b_fornecedor");
    DBText1 = Cabecalho->get<ui::Label>("DBText1");
    DBText1->setMinimumWidth(300);
    DBDateEdit1 = Cabecalho->get<ui::DBDateEdit>("DBDateEdit1");
    DBRadioGroup1 = Cabecalho->get<ui::DBRadioGroup>("DBRadioGroup1");
    // Another supplier offers other materials.
    Cabecalho->codificado(u"DBEdit1"_s)->AoEncontrar = Cabecalho->codificado(u"DBEdit1"_s)->AoLimpar = [this](framework::CampoCodificado&) {
        // Serves both a supplier found and a supplier cleared. The codes are compared as text, so
        // null and empty count as the same, and the materials are read again only when the
        // supplier has really changed.
        const QVariant codigo = framework::Valor(Lista.Q_Pesquisa_Preco, "Código do Fornecedor");
        if (codigo.toString() != fornecedorAnterior_.toString()) ReabreMaterial();
        fornecedorAnterior_ = codigo;
    };
    ClientLayout()->addWidget(Panel1);

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    TabSheet1 = PageControl1->AddSheet(u"TabSheet1"_s, u"Itens"_s);
    TabSheet2 = PageControl1->AddSheet(u"TabSheet2"_s, u"Fechamento"_s);
    TabSheet3 = PageControl1->AddSheet(u"TabSheet3"_s, u"Observações"_s);
    ClientLayout()->addWidget(PageControl1, 1);

    // Page "Itens": the materials on offer, the search, the quoted items.
    auto* itens = new QVBoxLayout(TabSheet1);
    auto* busca = new ui::GroupBox(u"&Pesquisar Material"_s, TabSheet1);
    busca->setObjectName(u"GroupBox1"_s);
    Edit1 = new ui::Edit(busca);
    Edit1->setObjectName(u"Edit1"_s);
    framework::Maiusculas(Edit1);
    ComboBox1 = new ui::ComboBox(busca);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->SetItems({u"Contendo"_s, u"Finalizado"_s, u"Iniciado"_s});
    // Starts on "Iniciado". PesquisaMaterial decides by the text of the choice and not by its
    // position, so the three captions must match the words it compares.
    ComboBox1->SetItemIndex(2);
    b_executa = framework::BotaoPesquisa(busca, u"b_executa"_s, u"F9 Executa Pesquisa"_s);
    auto* bl = new QHBoxLayout(busca);
    bl->addWidget(Edit1, 1);
    bl->addWidget(ComboBox1);
    bl->addWidget(b_executa);
    itens->addWidget(busca);
    DBGrid1 = new ui::DBGrid(TabSheet1);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Material);
    DBGrid1->SetColumns({{u"CODIGO_MATERIAL"_s, u"Código"_s, 70},
                         {u"MATERIAL"_s, u"Descrição"_s, 330},
                         {u"FAMILIA"_s, u"Família"_s, 60},
                         {u"GRUPO"_s, u"Grupo"_s, 55},
                         {u"UNIDADE_MEDIDA"_s, u"Unidade de Medida"_s, 130},
                         {u"IDENTIFICACAO"_s, u"Identificação"_s, 160}});
    itens->addWidget(DBGrid1, 2);
    DBGrid2 = new ui::DBGrid(TabSheet1);
    DBGrid2->setObjectName(u"DBGrid2"_s);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(&DS_Item);
    DBGrid2->SetColumns({{u"CODIGO_MATERIAL"_s, u"Código"_s, 65},
                         {u"MATERIAL"_s, u"Descrição"_s, 210},
                         {u"PRECO"_s, u"Preço"_s, 80},
                         {u"DESCONTO"_s, u"Desconto (%)"_s, 85},
                         {u"DESCONTO_PROMOCIONAL"_s, u"Desc. Prom. (%)"_s, 105},
                         {u"DESCONTO_OUTROS"_s, u"Outros Desc. (%)"_s, 110},
                         {u"ICMS"_s, u"ICMS"_s, 55},
                         {u"IPI"_s, u"IPI"_s, 55},
                         {u"UNIDADE_MEDIDA"_s, u"Unid. Med."_s, 70},
                         {u"PRECO_LIQUIDO"_s, u"Preço Líquido"_s, 90}});
    // The quoted items act only while the survey is edited; the first saves a
    // new survey. "Adiciona" quotes the material chosen above; "Remove" asks nothing.
    Itens = new framework::ListaDependente(TabSheet1, DBGrid2, Q_Item,
                                           {.sufixoMenu = u"2"_s, .atalhoAdiciona = u"Insert"_s, .atalhoModifica = u"Return"_s,
                                            .atalhoExclui = u"Ctrl+Del"_s, .pergunta = {}});
    // Follows the header's state: items can be changed only while the survey itself is being
    // inserted or edited.
    Itens->Permite = [this] { return editando(); };
    // Answers true whenever the save returns, so only an exception from it keeps the new item from
    // being opened.
    Itens->GravaPai = [this] { gravaCabecalhoNovo(); return true; };
    // The item form does not exist yet when this constructor runs. FormCreate makes it later, so
    // the pointer is read at the moment of the click.
    Itens->AbreRegistro = [this](bool novo) {
        if (novo) AdicionaItem();
        else F_Pesquisa_Preco_Novo_Detalhe_Item->AlteraRegistro(Q_Item);
    };
    // A removed material may be quoted again, and it returns to the upper grid only when the query
    // is run anew.
    Itens->AposExcluir = [this] { ReabreMaterial(); };
    b_adiciona = Itens->Adiciona;
    b_remove = Itens->Exclui;
    b_remove->setObjectName(u"b_remove"_s);
    b_remove->SetCaption(u"&Remove"_s);
    b_modifica = Itens->Modifica;
    PopupItem = Itens->Menu;
    Itens->Adiciona1->setVisible(false); // the items' menu changes and removes
    itens->addLayout(linha({b_adiciona, b_remove}));
    itens->addWidget(DBGrid2, 3);
    itens->addLayout(linha({b_modifica}));
    PopupMaterial = new ui::PopupMenu(DBGrid1);
    // Insert on the upper grid starts the same action as the add button of the items, so the
    // permission and the saving of a new header apply here as well.
    PopupMaterial->AddItem(u"Adiciona2"_s, u"&Adiciona"_s, u"Insert"_s, DBGrid1)->OnClick = [this](QObject*) { Itens->Novo(); };
    // The signal below is sent only under this policy. The click position arrives relative to the
    // grid and is turned into screen coordinates for the menu.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, DBGrid1, [this](const QPoint& p) { PopupMaterial->popup(DBGrid1->mapToGlobal(p)); });

    // Page "Fechamento": validity, freight, carrier, salesperson, payments.
    auto* fech = new QVBoxLayout(TabSheet2);
    auto* frete = new QWidget(TabSheet2);
    Fechamento = std::make_unique<LinhasCampos>(frete, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Data de Validade"_s, .campo = u"Data de Validade"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit2"_s, .largura = 110},
        {.rotulo = u"Frete"_s, .campo = u"Tipo de Frete"_s, .tipo = TipoCampo::Opcoes, .nome = u"AdrockDBRadioGroup1"_s, .largura = 330,
         .itens = {u"CIF"_s, u"FOB"_s, u"A Retirar"_s}, .valores = {u"C"_s, u"F"_s, u"A"_s}, .colunas = 3},
        {.rotulo = u"Valor do Frete"_s, .campo = u"Valor do Frete"_s, .nome = u"DBEdit2"_s, .largura = 110, .nomeRotulo = u"L_Valor_Frete"_s},
        {.rotulo = u"Transportadora"_s, .campo = u"SEQUENCIAL_TRANSPORTADORA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s, .largura = 80,
         .codigo = {.pesquisa = u"select razao_social \"Razão Social\", sequencial_transportadora \"Código\""
                                " from KORVA_VEN.V_Transportadora where razao_social like :wordsearch"_s,
                    .tabela = u"KORVA_VEN.V_Transportadora"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"Sequencial_Transportadora"_s,
                    .nomeBotao = u"b_transportadora"_s, .nomeDescricao = u"DBText2"_s,
                    .campoDescricao = u"Razão Social da Transportadora"_s}},
        {.rotulo = u"Vendedor"_s, .campo = u"Vendedor"_s, .nome = u"DBEdit4"_s, .largura = 330, .tamanho = 60},
    });
    DBDateEdit2 = Fechamento->get<ui::DBDateEdit>("DBDateEdit2");
    AdrockDBRadioGroup1 = Fechamento->get<ui::DBRadioGroup>("AdrockDBRadioGroup1");
    DBEdit2 = Fechamento->get<ui::DBEdit>("DBEdit2");
    DBEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter); // a figure, as the others
    // The label is kept because AplicaFrete hides and shows it together with the freight value.
    L_Valor_Frete = Fechamento->rotulo(u"DBEdit2"_s);
    DBEdit3 = Fechamento->get<ui::DBEdit>("DBEdit3");
    b_transportadora = Fechamento->get<ui::SpeedButton>("b_transportadora");
    DBText2 = Fechamento->get<ui::Label>("DBText2");
    DBText2->setMinimumWidth(280);
    DBEdit4 = Fechamento->get<ui::DBEdit>("DBEdit4");
    fech->addWidget(frete);
    auto* pag = new ui::GroupBox(u"Forma de Pagamento"_s, TabSheet2);
    pag->setObjectName(u"GroupBox2"_s);
    auto* pl = new QVBoxLayout(pag);
    DBGrid3 = new ui::DBGrid(pag);
    DBGrid3->setObjectName(u"DBGrid3"_s);
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(&DS_Forma_Pagamento);
    DBGrid3->SetColumns({{u"CODIGO_FORMA_PAGAMENTO"_s, u"Código"_s, 65},
                         {u"FORMA_PAGAMENTO"_s, u"Forma de Pagamento"_s, 300},
                         {u"DATA"_s, u"Data"_s, 90},
                         {u"PERCENTUAL"_s, u"Percentual"_s, 90}});
    // The payments act only while the survey is being edited; a new survey is saved first.
    Pagamentos = new framework::ListaDependente(pag, DBGrid3, Q_Forma_Pagamento,
                                                {.sufixo = u"_pagamento"_s, .sufixoMenu = u"3"_s, .atalhoAdiciona = u"Insert"_s,
                                                 .atalhoModifica = u"Return"_s, .atalhoExclui = u"Ctrl+Del"_s});
    // Payments follow the same rules as items. Both handlers are taken over from Itens, so they
    // have to be set there before this point.
    Pagamentos->Permite = Itens->Permite;
    Pagamentos->GravaPai = Itens->GravaPai;
    Pagamentos->AbreRegistro = [this](bool novo) {
        if (novo) F_Pesquisa_Preco_Novo_Detalhe_Pagamento->NovoRegistro(Q_Forma_Pagamento);
        else F_Pesquisa_Preco_Novo_Detalhe_Pagamento->AlteraRegistro(Q_Forma_Pagamento);
    };
    b_adiciona_pagamento = Pagamentos->Adiciona;
    b_modifica_pagamento = Pagamentos->Modifica;
    b_exclui_pagamento = Pagamentos->Exclui;
    PopupPagamento = Pagamentos->Menu;
    auto* pg = new QHBoxLayout;
    pg->addWidget(DBGrid3, 1);
    pg->addLayout(Pagamentos->botoes());
    pl->addLayout(pg, 1);
    fech->addWidget(pag, 1);

    // Page "Observações".
    DBMemo1 = framework::Liga(new ui::DBMemo(TabSheet3), ds, u"Observação"_s, "DBMemo1");
    (new QVBoxLayout(TabSheet3))->addWidget(DBMemo1);

    for (ui::DBGrid* grid : {DBGrid1, DBGrid2, DBGrid3})
        grid->OnTitleClick = [](ui::DBGrid& g, int column) { framework::OrdenaPorColuna(g, column); };
    b_executa->OnClick = [this](QObject*) { PesquisaMaterial(); };
    // Leaving the search text runs the search too, not just the button. The search ends by moving
    // the focus to the materials grid.
    Edit1->OnExit = [this](QObject*) { PesquisaMaterial(); };
    // A click by the user may change stored values, hence true. FormShow passes false and only
    // adjusts the controls.
    AdrockDBRadioGroup1->OnClick = [this](QObject*) { AplicaFrete(true); };
    resize(1000, 640);
}

void TF_Pesquisa_Preco_Novo_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    F_Pesquisa_Preco_Novo_Detalhe_Item = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Item>(*this);
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Pagamento>(*this);
    // The payment list gets its form here because the form did not exist when the list was built.
    // The items reach theirs through AbreRegistro.
    Pagamentos->Registro = F_Pesquisa_Preco_Novo_Detalhe_Pagamento;
}

void TF_Pesquisa_Preco_Novo_Detalhe::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    if (F_Pesquisa_Preco_Novo_Detalhe_Item) F_Pesquisa_Preco_Novo_Detalhe_Item->Free();
    if (F_Pesquisa_Preco_Novo_Detalhe_Pagamento) F_Pesquisa_Preco_Novo_Detalhe_Pagamento->Free();
    // Both pointers are cleared after the forms are freed, since the BeforePost handler of Q_Item
    // tests the first one to see whether the form is there.
    F_Pesquisa_Preco_Novo_Detalhe_Item = nullptr;
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento = nullptr;
    Pagamentos->Registro = nullptr;
}

// Looks at the survey header and not at the items or payments, whose own states do not count here.
bool TF_Pesquisa_Preco_Novo_Detalhe::editando() const { return framework::Editando(Lista.Q_Pesquisa_Preco); }

void TF_Pesquisa_Preco_Novo_Detalhe::FormShow()
{
    // Enabled for the time of the base FormShow, where it is the first field in the tab order.
    // Whether it stays enabled is settled further down by the state of the header.
    DBEdit1->setEnabled(true);
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    PageControl1->SetActivePage(TabSheet1);
    // Must not touch values: with true, just opening a survey for editing would set the freight of
    // a CIF or FOB survey to 0.
    AplicaFrete(false);
    if (Lista.Q_Pesquisa_Preco.FieldByName(u"Tipo de Frete"_s).AsString() == QLatin1String("C")) {
        Edit1->clear();
        ComboBox1->SetItemIndex(2);
    }
    ReabreMaterial();
    const QVariant id = Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value();
    // Loads the items and payments of the survey being shown. A new survey already has its key,
    // but no rows under it, so both lists open empty.
    for (platform::db::Query* q : {&Q_Item, &Q_Forma_Pagamento}) {
        q->Close();
        q->ParamByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).SetValue(id);
        q->Open();
    }
    // The supplier for which the materials were just read. Without it the first lookup of the same
    // supplier would read them a second time.
    fornecedorAnterior_ = Lista.Q_Pesquisa_Preco.FieldByName(u"Código do Fornecedor"_s).Value();
    // The supplier can be chosen only while the survey is new, because the materials on offer, and
    // so the quoted items, depend on it.
    const bool inserindo = Lista.Q_Pesquisa_Preco.State() == DataSetState::Insert;
    framework::Habilita(DBEdit1, inserindo);
    b_fornecedor->setEnabled(inserindo);
    if (inserindo) {
        DBEdit1->setFocus(Qt::OtherFocusReason);
    } else if (DBDateEdit1->isEnabled() && !DBDateEdit1->ReadOnly() && DBDateEdit1->isVisible()) {
        DBDateEdit1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_Pesquisa_Preco_Novo_Detalhe::AplicaFrete(bool valores)
{
    // Applies the freight type to the controls. C needs neither a carrier nor a value, F takes a
    // carrier, and A takes a carrier and a freight value.
    auto& q = Lista.Q_Pesquisa_Preco;
    const QString tipo = q.FieldByName(u"Tipo de Frete"_s).AsString();
    const bool retirar = tipo == QLatin1String("A");
    const bool transportadora = tipo == QLatin1String("F") || retirar;
    if (valores && editando()) {
        // Values that no longer fit the type are removed, so they are not saved unseen. Going from
        // A with a freight of 150 to F sets the freight to 0 and keeps the carrier; going on to C
        // clears the carrier as well.
        if (!retirar) q.FieldByName(u"Valor do Frete"_s).SetAsFloat(0);
        if (!transportadora) {
            framework::Campo(q, "SEQUENCIAL_TRANSPORTADORA").Clear();
            q.FieldByName(u"Razão Social da Transportadora"_s).SetAsString(QString());
        }
    }
    DBEdit2->setVisible(retirar);
    L_Valor_Frete->setVisible(retirar);
    // In the read-only display nothing is switched back on.
    const bool liga = transportadora && (editando() || !Lista.Q_Pesquisa_Preco.Active());
    framework::Habilita(DBEdit3, liga);
    b_transportadora->setEnabled(liga);
    // Depends on the freight type alone, so the carrier's name can still be read when the survey
    // is only being viewed.
    DBText2->setVisible(transportadora);
}

void TF_Pesquisa_Preco_Novo_Detalhe::ReabreMaterial()
{
    auto& q = Lista.Q_Pesquisa_Preco;
    // Reads the materials again for the present supplier and survey. Without a supplier neither
    // join finds anything and the grid stays empty. The grid's position is lost, as the query
    // starts again from its first row.
    Q_Material.Close();
    Q_Material.ParamByName(u"FORNECEDOR"_s).SetValue(q.FieldByName(u"Código do Fornecedor"_s).Value());
    Q_Material.ParamByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s)
        .SetValue(framework::Campo(q, "ID_PESQUISA_PRECO_FORNECEDOR").Value());
    Q_Material.Open();
}

double TF_Pesquisa_Preco_Novo_Detalhe::SomaPercentual()
{
    // Adds up the payments stored in the database, so rows still waiting in the cache of
    // Q_Forma_Pagamento are not counted.
    Q_Soma.Close();
    Q_Soma.ParamByName(u"ID"_s).SetValue(
        Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value());
    Q_Soma.Open();
    // SUM gives null and not 0 when the survey has no payments yet.
    const double total = framework::Campo(Q_Soma, "TOTAL").IsNull() ? 0 : framework::Campo(Q_Soma, "TOTAL").AsFloat();
    Q_Soma.Close();
    return total;
}

void TF_Pesquisa_Preco_Novo_Detalhe::gravaCabecalhoNovo()
{
    // A survey already stored needs nothing here. For a new one, Grava writes the header so that
    // dependent rows have a parent, and Altera returns it to edit, since without that the items
    // and payments would no longer be permitted.
    if (Lista.Q_Pesquisa_Preco.State() != DataSetState::Insert) return;
    Grava();
    Altera();
}

void TF_Pesquisa_Preco_Novo_Detalhe::AdicionaItem()
{
    // Quotes the material on the current row of the upper grid. With an empty grid there is
    // nothing to quote.
    if (!Q_Material.Active() || Q_Material.IsEmpty()) return;
    const QString material = framework::Campo(Q_Material, "CODIGO_MATERIAL").AsString();
    // The conversion is opened before NovoRegistro because OnNewRecord copies the unit and factor
    // from it. A material without a default conversion is turned away with a message, and no item
    // is begun.
    Q_Conversao.Close();
    Q_Conversao.ParamByName(u"material"_s).SetValue(framework::Campo(Q_Material, "CODIGO_MATERIAL").Value());
    Q_Conversao.Open();
    if (Q_Conversao.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"Precisa ter uma conversão default para o material "_s + material + u"\r"_s +
                                    u"Processo Cancelado !"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    F_Pesquisa_Preco_Novo_Detalhe_Item->NovoRegistro(Q_Item);
    // The material just quoted has to disappear from the upper grid. If the user gave up the new
    // item, the material stays on offer.
    ReabreMaterial();
}

void TF_Pesquisa_Preco_Novo_Detalhe::PesquisaMaterial()
{
    // The destructor moves the focus to the grid on each way out of this method, the early returns
    // included, so the user can go straight on to pick a material. A hidden grid is left alone.
    struct Foco {
        ui::DBGrid* g;
        ~Foco() { if (g->isVisible()) g->setFocus(Qt::OtherFocusReason); }
    } foco{DBGrid1};
    const QString texto = Edit1->Text().trimmed();
    if (texto.isEmpty() || !Q_Material.Active()) return;
    const QString operador = ComboBox1->Text();
    // A search by beginning walks through the rows already loaded and needs no query. The return
    // inside the loop leaves the cursor on the match.
    if (operador == QLatin1String("Iniciado")) {
        // Folded as the database's search folds: no case, no accents.
        const auto dobra = [](const QString& t) {
            // Splits each accented letter into its base letter and a separate mark, then drops the
            // marks: "Açúcar" becomes "acucar", so typing "ACU" finds it.
            QString d = t.normalized(QString::NormalizationForm_D);
            d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
            return d.toLower();
        };
        const QString inicio = dobra(texto);
        for (Q_Material.First(); !Q_Material.Eof(); Q_Material.Next())
            if (dobra(framework::Campo(Q_Material, "MATERIAL").AsString()).startsWith(inicio)) return;
        // Without a match the loop has run to the end, so the cursor is put back on the first row.
        Q_Material.First();
        return;
    }
    // Case and accents aside and a typed % or _ as itself, as every search the buyer types.
    QString padrao;
    if (operador == QLatin1String("Contendo")) padrao = QLatin1Char('%') + framework::EscapaLike(texto) + QLatin1Char('%');
    else if (operador == QLatin1String("Finalizado")) padrao = QLatin1Char('%') + framework::EscapaLike(texto);
    else return;
    // A separate query, so the grid keeps all its materials. The search only moves the cursor
    // within them.
    platform::db::Query busca(u"Data_Base"_s);
    // The condition goes into both halves of the statement. It tests the full name, whereas the
    // grid shows the first 50 characters, so a match may rest on text that is not visible there.
    busca.SQL().SetText(sqlMateriais(u"AND   MATERIAL.NOME "_s + framework::kComparaTexto + u" :MATERIAL\n"_s));
    busca.ParamByName(u"MATERIAL"_s).SetAsString(padrao);
    busca.ParamByName(u"FORNECEDOR"_s).SetAsString(DBEdit1->text().trimmed());
    busca.ParamByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s)
        .SetValue(Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value());
    busca.Open();
    // Goes to the first match in name order. Unlike the search by beginning, a search without a
    // result leaves the cursor where it was.
    if (!busca.IsEmpty()) Q_Material.Locate(u"CODIGO_MATERIAL"_s, framework::Campo(busca, "CODIGO_MATERIAL").Value());
}

// ---- entry points ----------------------------------------------------------------------

void AbrePesquisaPrecoFornecedor(bool modal)
{
    // Opens the list in one of two ways, which differ in who frees it. A modal list is freed here
    // after ShowModal returns, while the other must outlive this function and frees itself on
    // closing.
    auto* lista = ui::Form::Create<TF_Pesquisa_Preco_Novo>();
    if (modal) {
        ui::FreeAtExit libera(lista);
        lista->ShowModal();
        return;
    }
    // Set before Show, so that the form already knows how to end when the user closes it.
    lista->LiberaAoFechar = true;
    lista->Show();
}

void MostraPesquisaPreco(const QVariant& idPesquisa)
{
    // Shows a single survey for reading. The list is created but never shown: it only supplies the
    // dataset and the record form, and is freed together with them on return.
    auto* lista = ui::Form::Create<TF_Pesquisa_Preco_Novo>();
    ui::FreeAtExit libera(lista);
    auto& q = lista->Q_Pesquisa_Preco;
    q.Close();
    // Supplier 0 lets any supplier through, so the survey's key alone decides which record is
    // found.
    q.ParamByName(u"FORNECEDOR"_s).SetAsInteger(0);
    q.SQL().Add(u"AND PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA AS bigint)"_s);
    q.ParamByName(u"ID_PESQUISA"_s).SetValue(idPesquisa);
    q.Open();
    auto* detalhe = lista->F_Pesquisa_Preco_Novo_Detalhe;
    // Switches off the header and the pages before the form appears, so the survey can be looked
    // at but not changed.
    framework::HabilitaControles(detalhe->Panel1, false);
    framework::HabilitaControles(detalhe->PageControl1, false);
    detalhe->ConsultaRegistro(q);
}

} // namespace korva::purchasing
