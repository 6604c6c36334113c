#include "purchasing/PesquisaPreco.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/ListaDependente.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PesquisaPrecoCopia.h"
#include "purchasing/PesquisaPrecoItem.h"
#include "framework/Tela.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Field;
using platform::db::UpdateKind;

TF_Pesquisa_Preco_Novo* F_Pesquisa_Preco_Novo = nullptr;

namespace {

const char* const kNumero = "##,###,##0.00";
const char* const kPercentual = "##0.00";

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
    const QString metade = u"SELECT MATERIAL.CODIGO_MATERIAL, SUBSTR(MATERIAL.NOME,1,50) MATERIAL, MATERIAL.CODIGO_FAMILIA FAMILIA,\n"
        "       MATERIAL.CODIGO_GRUPO GRUPO, UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA, IDENTIFICACAO.DESCRICAO IDENTIFICACAO\n"
        "  FROM KORVA_MAT.MATERIAL\n"
        "  JOIN KORVA_MAT.UNIDADE_MEDIDA ON UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA = MATERIAL.CODIGO_UNIDADE_MEDIDA\n"
        "  JOIN KORVA_MAT.IDENTIFICACAO ON IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO\n"
        "  %1\n"
        " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR I\n"
        "                    WHERE I.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA_PRECO_FORNECEDOR AS bigint)\n"
        "                      AND I.CODIGO_MATERIAL = MATERIAL.CODIGO_MATERIAL)\n"_s;
    const QString direto = metade.arg(u"JOIN KORVA_MAT.MATERIAL_FORNECEDOR ON MATERIAL_FORNECEDOR.CODIGO_MATERIAL = MATERIAL.CODIGO_MATERIAL\n"
        "   AND MATERIAL_FORNECEDOR.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS bigint)"_s) + extra;
    const QString grupo = metade.arg(u"JOIN KORVA_MAT.GRUPO_FORNECEDOR ON GRUPO_FORNECEDOR.CODIGO_FAMILIA = MATERIAL.CODIGO_FAMILIA\n"
        "   AND GRUPO_FORNECEDOR.CODIGO_GRUPO = MATERIAL.CODIGO_GRUPO\n"
        "   AND GRUPO_FORNECEDOR.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS bigint)"_s) + extra;
    return u"SELECT DISTINCT * FROM (\n"_s + direto + u"UNION ALL\n"_s + grupo +
           u") X\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY MATERIAL"_s;
}

void formata(DataSet& q, std::initializer_list<const char*> campos, const char* formato)
{
    for (const char* c : campos)
        if (Field* f = q.FindField(QString::fromUtf8(c))) f->DisplayFormat = QString::fromUtf8(formato);
}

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
    Q_Pesquisa_Preco.SQL().SetText(QString::fromUtf8(SqlPesquisaPreco));
    Q_Pesquisa_Preco.SetCachedUpdates(true);
    Q_Pesquisa_Preco.SetUpdateObject(&UpdateSQL1);
    // The statements take the captioned fields through the handler below.
    UpdateSQL1.InsertSQL().SetText(u"insert into KORVA_MAT.PESQUISA_PRECO_FORNECEDOR (ID_PESQUISA_PRECO_FORNECEDOR, DATA, CODIGO_FORNECEDOR, DATA_VALIDADE,\n"
        "       VALOR_FRETE, TIPO_PESQUISA_PRECO, VENDEDOR, TIPO_FRETE, OBSERVACAO, SEQUENCIAL_TRANSPORTADORA)\n"
        "values (:ID_PESQUISA_PRECO_FORNECEDOR, TRUNC(CAST(:DATA AS timestamp)), :CODIGO_FORNECEDOR, TRUNC(CAST(:DATA_VALIDADE AS timestamp)),\n"
        "       NVL(CAST(:VALOR_FRETE AS numeric), 0), :TIPO_PESQUISA_PRECO, :VENDEDOR, :TIPO_FRETE, :OBSERVACAO, :SEQUENCIAL_TRANSPORTADORA)"_s);
    UpdateSQL1.ModifySQL().SetText(u"update KORVA_MAT.PESQUISA_PRECO_FORNECEDOR\n"
        "   set DATA = TRUNC(CAST(:DATA AS timestamp)), CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
        "       DATA_VALIDADE = TRUNC(CAST(:DATA_VALIDADE AS timestamp)), VALOR_FRETE = NVL(CAST(:VALOR_FRETE AS numeric), 0),\n"
        "       TIPO_PESQUISA_PRECO = :TIPO_PESQUISA_PRECO, VENDEDOR = :VENDEDOR, TIPO_FRETE = :TIPO_FRETE,\n"
        "       OBSERVACAO = :OBSERVACAO, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA\n"
        " where ID_PESQUISA_PRECO_FORNECEDOR = :OLD_ID_PESQUISA_PRECO_FORNECEDOR"_s);
    UpdateSQL1.DeleteSQL().SetText(u"delete from KORVA_MAT.PESQUISA_PRECO_FORNECEDOR where ID_PESQUISA_PRECO_FORNECEDOR = :OLD_ID_PESQUISA_PRECO_FORNECEDOR"_s);
    Q_Pesquisa_Preco.OnUpdateRecord = [this](DataSet& q, UpdateKind kind, platform::db::UpdateAction& action) {
        UpdateSQL1.SetParams(kind);
        auto& cmd = UpdateSQL1.QueryOf(kind);
        if (kind != UpdateKind::Delete) {
            static const std::pair<const char*, const char*> campos[] = {
                {"DATA", "Data"}, {"CODIGO_FORNECEDOR", "Código do Fornecedor"}, {"DATA_VALIDADE", "Data de Validade"},
                {"VALOR_FRETE", "Valor do Frete"}, {"TIPO_PESQUISA_PRECO", "Tipo da Pesquisa de Preço"},
                {"VENDEDOR", "Vendedor"}, {"TIPO_FRETE", "Tipo de Frete"}, {"OBSERVACAO", "Observação"}};
            for (const auto& [param, campo] : campos) {
                const Field& f = q.FieldByName(QString::fromUtf8(campo));
                auto& p = cmd.ParamByName(QString::fromLatin1(param));
                p.SetDataType(f.DataType());
                p.SetValue(q.newValueFor(f.Index()));
            }
        }
        UpdateSQL1.ExecSQL(kind);
        action = platform::db::UpdateAction::Applied;
    };
    Q_Pesquisa_Preco.AfterOpen = [this](DataSet& q) {
        formata(q, {"Valor do Frete"}, kNumero);
        formata(q, {"Data", "Data de Validade"}, "dd/mm/yyyy");
        (void)this;
    };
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
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        framework::Campo(q, "Data").SetAsDateTime(hoje);
        q.FieldByName(u"Data de Validade"_s).SetAsDateTime(hoje);
    };
    Q_Pesquisa_Preco.BeforePost = [](DataSet& q) {
        // Stored 0 when empty; the list shows what is stored.
        if (q.FieldByName(u"Valor do Frete"_s).IsNull()) q.FieldByName(u"Valor do Frete"_s).SetAsFloat(0);
        const QString tipo = q.FieldByName(u"Tipo da Pesquisa de Preço"_s).AsString();
        Field& d = q.FieldByName(u"Descrição do Tipo de Pesquisa"_s);
        if (tipo == QLatin1String("C")) d.SetAsString(u"Consulta"_s);
        else if (tipo == QLatin1String("T")) d.SetAsString(u"Tabela de Preço"_s);
        else if (tipo == QLatin1String("P")) d.SetAsString(u"Promoção"_s);
    };
    Q_Pesquisa_Preco.AfterPost = [this](DataSet&) {
        // The supplier of a posted survey stays.
        if (auto* d = F_Pesquisa_Preco_Novo_Detalhe) {
            d->DBEdit1->setEnabled(false);
            ui::SetColor(d->DBEdit1, ui::clMenu());
            d->b_fornecedor->setEnabled(false);
        }
    };

    B_Copiar = AddButton(u"B_Copiar"_s, u"&Copiar Pesquisa"_s, u"Copia a pesquisa corrente"_s,
                         u"adiciona"_s);
    B_Copiar->OnClick = [this](QObject* s) { B_CopiarClick(s); };

    // The search panel.
    Panel1 = new ui::Panel(Client());
    Panel1->setObjectName(u"Panel1"_s);
    auto* g = new QGridLayout(Panel1);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(6);
    Edit1 = new ui::NumericEdit(Panel1);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setFixedWidth(80);
    Edit1->SetText(u"0"_s);
    b_fornecedor = framework::BotaoPesquisa(Panel1, "b_fornecedor");
    Label3 = new ui::Label(u"<Todos>"_s, Panel1);
    Label3->setObjectName(u"Label3"_s);
    Label3->setMinimumWidth(260);
    CheckBox1 = new ui::CheckBox(u"Período"_s, Panel1);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    DateEdit1 = new ui::DateEdit(Panel1);
    DateEdit1->setObjectName(u"DateEdit1"_s);
    DateEdit1->setFixedWidth(110);
    DateEdit2 = new ui::DateEdit(Panel1);
    DateEdit2->setObjectName(u"DateEdit2"_s);
    DateEdit2->setFixedWidth(110);
    CheckBox2 = new ui::CheckBox(u"Material"_s, Panel1);
    CheckBox2->setObjectName(u"CheckBox2"_s);
    Edit2 = new ui::NumericEdit(Panel1);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setFixedWidth(80);
    Edit2->SetText(u"0"_s);
    b_material = framework::BotaoPesquisa(Panel1, "b_material");
    Label4 = new ui::Label(QString(), Panel1);
    Label4->setObjectName(u"Label4"_s);
    b_executa = framework::Botao(Panel1, u"b_executa"_s, u"E&xecuta"_s, {}, 80, u"Executa a pesquisa"_s);
    b_executa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b_executa->SetGlyph(u"localiza"_s);
    g->addWidget(new ui::Label(u"Fornecedor"_s, Panel1), 0, 0);
    g->addLayout(linha({Edit1, b_fornecedor, Label3}), 0, 1);
    g->addWidget(CheckBox1, 1, 0);
    g->addLayout(linha({DateEdit1, new ui::Label(u"a"_s, Panel1), DateEdit2}), 1, 1);
    g->addWidget(CheckBox2, 2, 0);
    g->addLayout(linha({Edit2, b_material, Label4}), 2, 1);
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
    CriaRegistro = [this] { return ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe>(*this); };

    CheckBox1->OnClick = [this](QObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](QObject* s) { CheckBox2Click(s); };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    Edit2->OnExit = [this](QObject* s) { Edit2Exit(s); };
    framework::PesquisaPorF3(Edit1, b_fornecedor);
    framework::PesquisaPorF3(Edit2, b_material);
    b_fornecedor->OnClick = [this](QObject* s) { b_fornecedorClick(s); };
    b_material->OnClick = [this](QObject* s) { b_materialClick(s); };
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    resize(920, 520);
}

void TF_Pesquisa_Preco_Novo::FormCreate()
{
    anterior_ = F_Pesquisa_Preco_Novo;
    F_Pesquisa_Preco_Novo = this;
    TF_Cadastro::FormCreate();
    F_Pesquisa_Preco_Novo_Detalhe = static_cast<TF_Pesquisa_Preco_Novo_Detalhe*>(Registro);
}

void TF_Pesquisa_Preco_Novo::FormShow()
{
    TF_Cadastro::FormShow();
    DateEdit1->setEnabled(false);
    DateEdit2->setEnabled(false);
    Edit2->setEnabled(false);
    b_material->setEnabled(false);
    sql = Q_Pesquisa_Preco.SQL().Text();
}

void TF_Pesquisa_Preco_Novo::FormDestroy()
{
    TF_Cadastro::FormDestroy();
    F_Pesquisa_Preco_Novo_Detalhe = nullptr;
    if (F_Pesquisa_Preco_Novo == this) F_Pesquisa_Preco_Novo = anterior_;
}

void TF_Pesquisa_Preco_Novo::FormClose(ui::CloseAction& action)
{
    TF_Cadastro::FormClose(action);
    if (LiberaAoFechar && action != ui::CloseAction::None) action = ui::CloseAction::Free;
}

qint64 TF_Pesquisa_Preco_Novo::Fornecedor() const { return qint64(framework::TextoParaNumero(Edit1->Text(), 0)); }
qint64 TF_Pesquisa_Preco_Novo::Material() const { return qint64(framework::TextoParaNumero(Edit2->Text(), 0)); }

void TF_Pesquisa_Preco_Novo::B_CopiarClick(QObject*)
{
    // Nothing to copy without a current survey.
    if (!Q_Pesquisa_Preco.Active() || Q_Pesquisa_Preco.IsEmpty()) return;
    auto* copia = ui::Form::Create<TF_Pesquisa_Preco_Copia>();
    ui::FreeAtExit libera(copia);
    copia->ShowModal();
}

void TF_Pesquisa_Preco_Novo::CheckBox1Click(QObject*)
{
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
    const bool on = CheckBox2->Checked();
    Edit2->setEnabled(on);
    b_material->setEnabled(on);
    if (on) {
        Edit2->setFocus(Qt::OtherFocusReason);
    } else {
        Edit2->SetText(u"0"_s);
        Label4->clear();
    }
}

void TF_Pesquisa_Preco_Novo::b_fornecedorClick(QObject*)
{
    const QVariant v = framework::F_PesquisaGlobal2->Open(
        u"SELECT DISTINCT F.razao_social \"Razão Social\", F.codigo_fornecedor \"Código\", F.cgc \"CGC\",\n"
                       "       F.nome_fantasia \"Fantasia\"\n"
                       "  FROM KORVA_MAT.Fornecedor F, KORVA_MAT.Grupo_Fornecedor GF, KORVA_MAT.Grupo_Usuario GU\n"
                       " WHERE GF.Codigo_Fornecedor = F.Codigo_Fornecedor AND GF.Codigo_Familia = GU.Codigo_Familia"
                       " AND GF.Codigo_Grupo = GU.Codigo_Grupo\n"
                       "   AND GU.Usuario = trim(session_user) AND GU.Confirma_Compra = '1'"_s,
        2, 1, 1, framework::TF_PesquisaGlobal2::pgWordSearch);
    if (!v.isValid() || v.isNull()) return;
    Edit1->SetText(v.toString());
    Edit1Exit(Edit1);
}

void TF_Pesquisa_Preco_Novo::Edit1Exit(QObject*)
{
    const qint64 codigo = Fornecedor();
    if (codigo == 0) {
        Label3->SetCaption(u"<Todos>"_s);
        return;
    }
    Label3->SetCaption(RetornaCampo(u"KORVA_MAT.Fornecedor"_s, u"RAZAO_SOCIAL"_s,
                                    u"CODIGO_FORNECEDOR"_s, QString(), codigo)
                           .toString());
}

void TF_Pesquisa_Preco_Novo::b_materialClick(QObject*)
{
    const QVariant v = framework::PesquisaCodigo(u"select nome \"Nome\", codigo_material \"Código\" from korva_mat.material"
                                          " where nome like :wordsearch order by nome"_s);
    if (!v.isValid() || v.isNull()) return;
    Edit2->SetText(v.toString());
    Edit2Exit(Edit2);
}

void TF_Pesquisa_Preco_Novo::Edit2Exit(QObject*)
{
    const qint64 codigo = Material();
    if (codigo == 0) return;
    Label4->SetCaption(RetornaCampo(u"KORVA_MAT.Material"_s, u"NOME"_s, u"CODIGO_MATERIAL"_s,
                                    QString(), codigo)
                           .toString());
}

void TF_Pesquisa_Preco_Novo::b_executaClick(QObject*)
{
    if (CheckBox2->Checked() && Material() == 0) {
        ui::Dialogs::MessageDlg(u"Precisa digitar um material !"_s, ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    }
    ui::HourGlass wait;
    Q_Pesquisa_Preco.Close();
    if (!sql.isEmpty()) Q_Pesquisa_Preco.SQL().SetText(sql);
    Q_Pesquisa_Preco.ParamByName(u"fornecedor"_s).SetAsInteger(Fornecedor());
    if (CheckBox1->Checked()) {
        Q_Pesquisa_Preco.SQL().Add(u"AND PESQUISA_PRECO_FORNECEDOR.DATA BETWEEN CAST(:data_inicial AS timestamp) AND CAST(:data_final AS timestamp)"_s);
        Q_Pesquisa_Preco.ParamByName(u"data_inicial"_s).SetAsDate(DateEdit1->Date());
        Q_Pesquisa_Preco.ParamByName(u"data_final"_s).SetAsDate(DateEdit2->Date());
    }
    if (CheckBox2->Checked()) {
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
        formata(q, {"PRECO", "PRECO_LIQUIDO", "FATOR_CONVERSAO", "COMPRA_MINIMA", "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM"}, kNumero);
        formata(q, {"DESCONTO", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ICMS", "IPI"}, kPercentual);
    };
    Q_Item.OnNewRecord = [this](DataSet& q) {
        framework::Campo(q, "ID_ITEM_PESQ_PRECO_FORNECEDOR")
            .SetValue(qint64(framework::ProximoSequencial(u"KORVA_MAT.SQ_ITEM_PESQ_PRECO_FORNECEDOR"_s)));
        const QVariant id = Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value();
        framework::Campo(q, "ID_PESQUISA_PRECO_FORNECEDOR").SetValue(id);
        framework::Campo(q, "CODIGO_MATERIAL").SetValue(framework::Campo(Q_Material, "CODIGO_MATERIAL").Value());
        framework::Campo(q, "MATERIAL").SetValue(framework::Campo(Q_Material, "MATERIAL").Value());
        framework::Campo(q, "UNIDADE_MEDIDA").SetValue(framework::Campo(Q_Conversao, "UNIDADE_MEDIDA_CONVERSAO").Value());
        framework::Campo(q, "FATOR_CONVERSAO").SetValue(framework::Campo(Q_Conversao, "FATOR_CONVERSAO").Value());
        framework::Campo(q, "DESCRICAO_UNIDADE_MEDIDA1").SetValue(framework::Campo(Q_Material, "UNIDADE_MEDIDA").Value());
        for (const char* c : {"PRECO", "DESCONTO", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "PRECO_LIQUIDO", "COMPRA_MINIMA",
                              "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM"})
            q.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
        Q_Dados.Close();
        Q_Dados.ParamByName(u"ID"_s).SetValue(id);
        Q_Dados.Open();
        const bool tem = !Q_Dados.IsEmpty();
        framework::Campo(q, "ICMS").SetAsFloat(tem ? framework::Campo(Q_Dados, "ICMS").AsFloat() : 0);
        framework::Campo(q, "IPI").SetAsFloat(tem ? framework::Campo(Q_Dados, "IPI").AsFloat() : 0);
        Q_Dados.Close();
    };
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
    Q_Material.SQL().SetText(sqlMateriais(QString()));
    Q_Conversao.SQL().SetText(u"SELECT UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT FROM KORVA_MAT.CONVERSAO_UNIDADE\n"
        " WHERE CODIGO_MATERIAL=CAST(:material AS bigint) AND UNIDADE_DEFAULT=1"_s);
    Q_Dados.SQL().SetText(u"SELECT ICMS, IPI FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR WHERE ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID AS bigint)"_s);
    Q_Soma.SQL().SetText(u"SELECT SUM(PAGAMENTO_PES_PRECO_FORNECEDOR.PERCENTUAL) TOTAL FROM KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR\n"
        " WHERE PAGAMENTO_PES_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID AS bigint)"_s);

    auto* ds = &Lista.DS_Pesquisa_Preco;
    auto bind = [ds](auto* control, const QString& field, const char* name) { return framework::Liga(control, ds, field, name); };

    // Header.
    Panel1 = new ui::Panel(Client());
    Panel1->setObjectName(u"Panel1"_s);
    auto* hg = new QGridLayout(Panel1);
    hg->setContentsMargins(4, 4, 4, 4);
    DBEdit1 = bind(new ui::DBEdit(Panel1), u"Código do Fornecedor"_s, "DBEdit1");
    DBEdit1->setFixedWidth(80);
    b_fornecedor = framework::BotaoPesquisa(Panel1, "b_fornecedor");
    DBText1 = bind(new ui::DBText(Panel1), u"Razão Social"_s, "DBText1");
    DBText1->setMinimumWidth(300);
    DBDateEdit1 = bind(new ui::DBDateEdit(Panel1), u"Data"_s, "DBDateEdit1");
    DBDateEdit1->setFixedWidth(110);
    DBRadioGroup1 = bind(new ui::DBRadioGroup(u"Tipo"_s, Panel1), u"Tipo da Pesquisa de Preço"_s, "DBRadioGroup1");
    DBRadioGroup1->SetItems({u"Consulta"_s, u"Tabela de Preço"_s, u"Promoção"_s});
    DBRadioGroup1->Values = {u"C"_s, u"T"_s, u"P"_s};
    DBRadioGroup1->SetColumns(3);
    hg->addWidget(new ui::Label(u"Fornecedor"_s, Panel1), 0, 0, Qt::AlignRight);
    hg->addLayout(linha({DBEdit1, b_fornecedor, DBText1}), 0, 1);
    hg->addWidget(new ui::Label(u"Data"_s, Panel1), 1, 0, Qt::AlignRight);
    hg->addLayout(linha({DBDateEdit1}), 1, 1);
    hg->addWidget(DBRadioGroup1, 0, 2, 2, 1);
    hg->setColumnStretch(1, 1);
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
    ComboBox1->SetItemIndex(2);
    b_executa = framework::BotaoPesquisa(busca, "b_executa");
    b_executa->SetHint(u"F9 Executa Pesquisa"_s);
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
    b_adiciona = framework::Botao(TabSheet1, u"b_adiciona"_s, u"&Adiciona"_s, {}, 80);
    b_remove = framework::Botao(TabSheet1, u"b_remove"_s, u"&Remove"_s, {}, 80);
    itens->addLayout(linha({b_adiciona, b_remove}));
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
    itens->addWidget(DBGrid2, 3);
    b_modifica = framework::Botao(TabSheet1, u"b_modifica"_s, u"&Modifica"_s, {}, 80);
    itens->addLayout(linha({b_modifica}));

    // Page "Fechamento": validity, freight, carrier, salesperson, payments.
    auto* fech = new QVBoxLayout(TabSheet2);
    auto* ff = new QFormLayout;
    ff->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBDateEdit2 = bind(new ui::DBDateEdit(TabSheet2), u"Data de Validade"_s, "DBDateEdit2");
    DBDateEdit2->setFixedWidth(110);
    AdrockDBRadioGroup1 = bind(new ui::DBRadioGroup(u"Frete"_s, TabSheet2), u"Tipo de Frete"_s, "AdrockDBRadioGroup1");
    AdrockDBRadioGroup1->SetItems({u"CIF"_s, u"FOB"_s, u"A Retirar"_s});
    AdrockDBRadioGroup1->Values = {u"C"_s, u"F"_s, u"A"_s};
    AdrockDBRadioGroup1->SetColumns(3);
    AdrockDBRadioGroup1->setFixedWidth(330);
    DBEdit2 = bind(new ui::DBEdit(TabSheet2), u"Valor do Frete"_s, "DBEdit2");
    DBEdit2->setFixedWidth(110);
    L_Valor_Frete = new ui::Label(u"Valor do Frete"_s, TabSheet2);
    DBEdit3 = bind(new ui::DBEdit(TabSheet2), u"SEQUENCIAL_TRANSPORTADORA"_s, "DBEdit3");
    DBEdit3->setFixedWidth(80);
    b_transportadora = framework::BotaoPesquisa(TabSheet2, "b_transportadora");
    DBText2 = bind(new ui::DBText(TabSheet2), u"Razão Social da Transportadora"_s, "DBText2");
    DBText2->setMinimumWidth(280);
    DBEdit4 = bind(new ui::DBEdit(TabSheet2), u"Vendedor"_s, "DBEdit4");
    DBEdit4->setMaxLength(60);
    DBEdit4->setFixedWidth(330);
    ff->addRow(u"Data de Validade"_s, DBDateEdit2);
    ff->addRow(QString(), AdrockDBRadioGroup1);
    ff->addRow(L_Valor_Frete, DBEdit2);
    ff->addRow(u"Transportadora"_s, linha({DBEdit3, b_transportadora, DBText2}));
    ff->addRow(u"Vendedor"_s, DBEdit4);
    fech->addLayout(ff);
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
    Pagamentos->Permite = [this] { return editando(); };
    Pagamentos->GravaPai = [this] { gravaCabecalhoNovo(); return true; };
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
    auto* obs = new QVBoxLayout(TabSheet3);
    DBMemo1 = bind(new ui::DBMemo(TabSheet3), u"Observação"_s, "DBMemo1");
    obs->addWidget(DBMemo1);

    // Pop-up menus of the grids; they act only while the survey is being edited.
    PopupMaterial = new ui::PopupMenu(DBGrid1);
    auto* adiciona = PopupMaterial->AddItem(u"Adiciona2"_s, u"&Adiciona"_s, u"Insert"_s, DBGrid1);
    adiciona->OnClick = [this](QObject*) { if (editando() && b_adiciona->isEnabled()) AdicionaItem(); };
    PopupItem = new ui::PopupMenu(DBGrid2);
    auto* modificaItem = PopupItem->AddItem(u"Modifica2"_s, u"Modifica"_s, u"Return"_s, DBGrid2);
    modificaItem->OnClick = [this](QObject*) { if (editando()) ModificaItem(); };
    auto* excluiItem = PopupItem->AddItem(u"Exclui2"_s, u"Exclui"_s, u"Ctrl+Del"_s, DBGrid2);
    excluiItem->OnClick = [this](QObject*) { if (editando()) RemoveItem(); };
    for (ui::DBGrid* grid : {DBGrid1, DBGrid2}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        ui::PopupMenu* menu = grid == DBGrid1 ? PopupMaterial : PopupItem;
        connect(grid, &QWidget::customContextMenuRequested, grid, [grid, menu](const QPoint& p) { menu->popup(grid->mapToGlobal(p)); });
    }
    for (ui::DBGrid* grid : {DBGrid1, DBGrid2, DBGrid3})
        grid->OnTitleClick = [](ui::DBGrid& g, int column) { framework::OrdenaPorColuna(g, column); };

    b_adiciona->OnClick = [this](QObject*) { AdicionaItem(); };
    b_remove->OnClick = [this](QObject*) { RemoveItem(); };
    b_modifica->OnClick = [this](QObject*) { ModificaItem(); };
    DBGrid2->OnDblClick = [this](QObject*) { if (b_modifica->isEnabled()) ModificaItem(); };
    b_executa->OnClick = [this](QObject*) { PesquisaMaterial(); };
    Edit1->OnExit = [this](QObject*) { PesquisaMaterial(); };

    AdrockDBRadioGroup1->OnClick = [this](QObject*) { AplicaFrete(true); };
    DBEdit1->OnEnter = [this](QObject*) { fornecedorAnterior_ = DBEdit1->Field() ? DBEdit1->Field()->Value() : QVariant(); };
    DBEdit1->OnExit = [this](QObject*) {
        if (DBEdit1->text().trimmed().isEmpty() || !editando()) return;
        Field& codigo = Lista.Q_Pesquisa_Preco.FieldByName(u"Código do Fornecedor"_s);
        Lista.Q_Pesquisa_Preco.FieldByName(u"Razão Social"_s)
            .SetValue(RetornaCampo(u"KORVA_MAT.Fornecedor"_s, u"RAZAO_SOCIAL"_s,
                                   u"CODIGO_FORNECEDOR"_s, QString(), codigo.Value()));
        if (codigo.AsString() != fornecedorAnterior_.toString()) ReabreMaterial();
        fornecedorAnterior_ = codigo.Value();
    };
    b_fornecedor->OnClick = [this](QObject*) {
        const QVariant v = framework::F_PesquisaGlobal2->Open(
            u"SELECT razao_social \"Nome\", codigo_fornecedor \"Código\", nome_fantasia \"Nome Fantasia\""
                           " FROM KORVA_MAT.Fornecedor"_s,
            2, 1, 1, framework::TF_PesquisaGlobal2::pgWordSearch);
        if (!v.isValid() || v.isNull() || !DS_Material.dataSet()) return;
        if (!Lista.DS_Pesquisa_Preco.Edit()) return;
        fornecedorAnterior_ = Lista.Q_Pesquisa_Preco.FieldByName(u"Código do Fornecedor"_s).Value();
        Lista.Q_Pesquisa_Preco.FieldByName(u"Código do Fornecedor"_s).SetValue(v);
        DBEdit1->OnExit(DBEdit1);
    };
    DBEdit3->OnExit = [this](QObject*) {
        if (!editando()) return;
        Lista.Q_Pesquisa_Preco.FieldByName(u"Razão Social da Transportadora"_s)
            .SetValue(RetornaCampo(u"KORVA_VEN.V_Transportadora"_s, u"RAZAO_SOCIAL"_s,
                                   u"Sequencial_Transportadora"_s, QString(), DBEdit3->text().trimmed()));
    };
    b_transportadora->OnClick = [this](QObject*) {
        const QVariant v = framework::PesquisaCodigo(u"select razao_social \"Razão Social\", sequencial_transportadora \"Código\""
                                              " from KORVA_VEN.V_Transportadora where razao_social like :wordsearch"_s);
        if (!v.isValid() || v.isNull() || !Lista.DS_Pesquisa_Preco.Edit()) return;
        Lista.Q_Pesquisa_Preco.FieldByName(u"SEQUENCIAL_TRANSPORTADORA"_s).SetValue(v);
        DBEdit3->OnExit(DBEdit3);
    };
    resize(1000, 640);
}

void TF_Pesquisa_Preco_Novo_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    F_Pesquisa_Preco_Novo_Detalhe_Item = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Item>(*this);
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Pagamento>(*this);
    Pagamentos->Registro = F_Pesquisa_Preco_Novo_Detalhe_Pagamento;
}

void TF_Pesquisa_Preco_Novo_Detalhe::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    if (F_Pesquisa_Preco_Novo_Detalhe_Item) F_Pesquisa_Preco_Novo_Detalhe_Item->Free();
    if (F_Pesquisa_Preco_Novo_Detalhe_Pagamento) F_Pesquisa_Preco_Novo_Detalhe_Pagamento->Free();
    F_Pesquisa_Preco_Novo_Detalhe_Item = nullptr;
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento = nullptr;
    Pagamentos->Registro = nullptr;
}

bool TF_Pesquisa_Preco_Novo_Detalhe::editando() const { return framework::Editando(Lista.Q_Pesquisa_Preco); }

void TF_Pesquisa_Preco_Novo_Detalhe::FormShow()
{
    DBEdit1->setEnabled(true);
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    PageControl1->SetActivePage(TabSheet1);
    AplicaFrete(false);
    if (Lista.Q_Pesquisa_Preco.FieldByName(u"Tipo de Frete"_s).AsString() == QLatin1String("C")) {
        Edit1->clear();
        ComboBox1->SetItemIndex(2);
    }
    ReabreMaterial();
    const QVariant id = Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value();
    for (platform::db::Query* q : {&Q_Item, &Q_Forma_Pagamento}) {
        q->Close();
        q->ParamByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).SetValue(id);
        q->Open();
    }
    fornecedorAnterior_ = Lista.Q_Pesquisa_Preco.FieldByName(u"Código do Fornecedor"_s).Value();
    const bool inserindo = Lista.Q_Pesquisa_Preco.State() == DataSetState::Insert;
    DBEdit1->setEnabled(inserindo);
    ui::SetColor(DBEdit1, inserindo ? ui::clWindow() : ui::clMenu());
    b_fornecedor->setEnabled(inserindo);
    if (inserindo) {
        DBEdit1->setFocus(Qt::OtherFocusReason);
    } else if (DBDateEdit1->isEnabled() && !DBDateEdit1->ReadOnly() && DBDateEdit1->isVisible()) {
        DBDateEdit1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_Pesquisa_Preco_Novo_Detalhe::AplicaFrete(bool valores)
{
    auto& q = Lista.Q_Pesquisa_Preco;
    const QString tipo = q.FieldByName(u"Tipo de Frete"_s).AsString();
    const bool retirar = tipo == QLatin1String("A");
    const bool transportadora = tipo == QLatin1String("F") || retirar;
    if (valores && editando()) {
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
    DBEdit3->setEnabled(liga);
    ui::SetColor(DBEdit3, liga ? ui::clWindow() : ui::clMenu());
    b_transportadora->setEnabled(liga);
    DBText2->setVisible(transportadora);
}

void TF_Pesquisa_Preco_Novo_Detalhe::ReabreMaterial()
{
    auto& q = Lista.Q_Pesquisa_Preco;
    Q_Material.Close();
    Q_Material.ParamByName(u"FORNECEDOR"_s).SetValue(q.FieldByName(u"Código do Fornecedor"_s).Value());
    Q_Material.ParamByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s)
        .SetValue(framework::Campo(q, "ID_PESQUISA_PRECO_FORNECEDOR").Value());
    Q_Material.Open();
}

double TF_Pesquisa_Preco_Novo_Detalhe::SomaPercentual()
{
    Q_Soma.Close();
    Q_Soma.ParamByName(u"ID"_s).SetValue(
        Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value());
    Q_Soma.Open();
    const double total = framework::Campo(Q_Soma, "TOTAL").IsNull() ? 0 : framework::Campo(Q_Soma, "TOTAL").AsFloat();
    Q_Soma.Close();
    return total;
}

void TF_Pesquisa_Preco_Novo_Detalhe::gravaCabecalhoNovo()
{
    if (Lista.Q_Pesquisa_Preco.State() != DataSetState::Insert) return;
    Grava();
    Altera();
}

void TF_Pesquisa_Preco_Novo_Detalhe::AdicionaItem()
{
    if (!editando()) return;
    gravaCabecalhoNovo();
    if (!Q_Material.Active() || Q_Material.IsEmpty()) return;
    const QString material = framework::Campo(Q_Material, "CODIGO_MATERIAL").AsString();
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
    ReabreMaterial();
}

void TF_Pesquisa_Preco_Novo_Detalhe::ModificaItem()
{
    if (!editando()) return;
    if (!Q_Item.Active() || Q_Item.IsEmpty()) return;
    F_Pesquisa_Preco_Novo_Detalhe_Item->AlteraRegistro(Q_Item);
}

void TF_Pesquisa_Preco_Novo_Detalhe::RemoveItem()
{
    if (!editando()) return;
    if (!Q_Item.Active() || Q_Item.IsEmpty()) return;
    Q_Item.Delete();
    framework::ExecutaEmTransacao(Q_Item.database(), [this] { framework::AplicaPendentes(Q_Item); });
    ReabreMaterial();
}

void TF_Pesquisa_Preco_Novo_Detalhe::PesquisaMaterial()
{
    struct Foco {
        ui::DBGrid* g;
        ~Foco() { if (g->isVisible()) g->setFocus(Qt::OtherFocusReason); }
    } foco{DBGrid1};
    const QString texto = Edit1->Text().trimmed();
    if (texto.isEmpty() || !Q_Material.Active()) return;
    const QString operador = ComboBox1->Text();
    if (operador == QLatin1String("Iniciado")) {
        for (Q_Material.First(); !Q_Material.Eof(); Q_Material.Next())
            if (framework::Campo(Q_Material, "MATERIAL").AsString().startsWith(texto, Qt::CaseInsensitive)) return;
        Q_Material.First();
        return;
    }
    QString padrao;
    if (operador == QLatin1String("Contendo")) padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    else if (operador == QLatin1String("Finalizado")) padrao = QLatin1Char('%') + texto;
    else return;
    platform::db::Query busca(u"Data_Base"_s);
    busca.SQL().SetText(sqlMateriais(u"AND   MATERIAL.NOME LIKE :MATERIAL\n"_s));
    busca.ParamByName(u"MATERIAL"_s).SetAsString(padrao);
    busca.ParamByName(u"FORNECEDOR"_s).SetAsString(DBEdit1->text().trimmed());
    busca.ParamByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s)
        .SetValue(Lista.Q_Pesquisa_Preco.FieldByName(u"ID_PESQUISA_PRECO_FORNECEDOR"_s).Value());
    busca.Open();
    if (!busca.IsEmpty()) Q_Material.Locate(u"CODIGO_MATERIAL"_s, framework::Campo(busca, "CODIGO_MATERIAL").Value());
}

// ---- entry points ----------------------------------------------------------------------

void AbrePesquisaPrecoFornecedor(bool modal)
{
    auto* lista = ui::Form::Create<TF_Pesquisa_Preco_Novo>();
    if (modal) {
        ui::FreeAtExit libera(lista);
        lista->ShowModal();
        return;
    }
    lista->LiberaAoFechar = true;
    lista->Show();
}

void MostraPesquisaPreco(const QVariant& idPesquisa)
{
    auto* lista = ui::Form::Create<TF_Pesquisa_Preco_Novo>();
    ui::FreeAtExit libera(lista);
    auto& q = lista->Q_Pesquisa_Preco;
    q.Close();
    q.ParamByName(u"FORNECEDOR"_s).SetAsInteger(0);
    q.SQL().Add(u"AND PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA AS bigint)"_s);
    q.ParamByName(u"ID_PESQUISA"_s).SetValue(idPesquisa);
    q.Open();
    auto* detalhe = lista->F_Pesquisa_Preco_Novo_Detalhe;
    framework::HabilitaControles(detalhe->Panel1, false);
    framework::HabilitaControles(detalhe->PageControl1, false);
    detalhe->ConsultaRegistro(q);
}

} // namespace korva::purchasing
