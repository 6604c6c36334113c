#include "purchasing/PesquisaPreco.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PesquisaPrecoApoio.h"
#include "purchasing/PesquisaPrecoCopia.h"
#include "purchasing/PesquisaPrecoItem.h"
#include "purchasing/TelaApoio.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>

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
    const QString metade = QStringLiteral(
        "SELECT MATERIAL.CODIGO_MATERIAL, SUBSTR(MATERIAL.NOME,1,50) MATERIAL, MATERIAL.CODIGO_FAMILIA FAMILIA,\n"
        "       MATERIAL.CODIGO_GRUPO GRUPO, UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA, IDENTIFICACAO.DESCRICAO IDENTIFICACAO\n"
        "  FROM KORVA_MAT.MATERIAL\n"
        "  JOIN KORVA_MAT.UNIDADE_MEDIDA ON UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA = MATERIAL.CODIGO_UNIDADE_MEDIDA\n"
        "  JOIN KORVA_MAT.IDENTIFICACAO ON IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO\n"
        "  %1\n"
        " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR I\n"
        "                    WHERE I.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA_PRECO_FORNECEDOR AS bigint)\n"
        "                      AND I.CODIGO_MATERIAL = MATERIAL.CODIGO_MATERIAL)\n");
    const QString direto = metade.arg(QStringLiteral(
        "JOIN KORVA_MAT.MATERIAL_FORNECEDOR ON MATERIAL_FORNECEDOR.CODIGO_MATERIAL = MATERIAL.CODIGO_MATERIAL\n"
        "   AND MATERIAL_FORNECEDOR.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS bigint)")) + extra;
    const QString grupo = metade.arg(QStringLiteral(
        "JOIN KORVA_MAT.GRUPO_FORNECEDOR ON GRUPO_FORNECEDOR.CODIGO_FAMILIA = MATERIAL.CODIGO_FAMILIA\n"
        "   AND GRUPO_FORNECEDOR.CODIGO_GRUPO = MATERIAL.CODIGO_GRUPO\n"
        "   AND GRUPO_FORNECEDOR.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS bigint)")) + extra;
    return QStringLiteral("SELECT DISTINCT * FROM (\n") + direto + QStringLiteral("UNION ALL\n") + grupo +
           QStringLiteral(") X\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY MATERIAL");
}

void formata(DataSet& q, std::initializer_list<const char*> campos, const char* formato)
{
    for (const char* c : campos)
        if (Field* f = q.FindField(QString::fromUtf8(c))) f->DisplayFormat = QString::fromUtf8(formato);
}

bool editando(const DataSet& q) { return q.State() == DataSetState::Edit || q.State() == DataSetState::Insert; }

// Writes what a dataset holds pending in a transaction of its own (or the
// caller's), as the record dialogs save.
void gravaPendentes(DataSet& q, platform::db::Database& db)
{
    if (!db.InTransaction()) db.StartTransaction();
    try {
        q.ApplyUpdates();
        if (db.InTransaction()) db.Commit();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        q.CancelUpdates();
        throw;
    }
    q.CommitUpdates();
}

QHBoxLayout* linha(std::initializer_list<QWidget*> ws, bool stretch = true)
{
    auto* l = new QHBoxLayout;
    l->setSpacing(6);
    for (QWidget* w : ws) l->addWidget(w);
    if (stretch) l->addStretch(1);
    return l;
}

ui::SpeedButton* botao(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    if (!hint.isEmpty()) b->SetHint(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

// ---- the list -----------------------------------------------------------------

TF_Pesquisa_Preco_Novo::TF_Pesquisa_Preco_Novo(QWidget* owner)
    : TF_EntryGrid2(owner), Q_Pesquisa_Preco(QStringLiteral("Data_Base")), DS_Pesquisa_Preco(&Q_Pesquisa_Preco)
{
    setObjectName(QStringLiteral("F_Pesquisa_Preco_Novo"));
    SetCaption(QStringLiteral("Pesquisa de Preço"));
    Q_Pesquisa_Preco.Name = QStringLiteral("Q_Pesquisa_Preco");
    Q_Pesquisa_Preco.SQL().SetText(QString::fromUtf8(SqlPesquisaPreco));
    Q_Pesquisa_Preco.SetCachedUpdates(true);
    Q_Pesquisa_Preco.SetUpdateObject(&UpdateSQL1);
    // The statements take the captioned fields through the handler below.
    UpdateSQL1.InsertSQL().SetText(QStringLiteral(
        "insert into KORVA_MAT.PESQUISA_PRECO_FORNECEDOR (ID_PESQUISA_PRECO_FORNECEDOR, DATA, CODIGO_FORNECEDOR, DATA_VALIDADE,\n"
        "       VALOR_FRETE, TIPO_PESQUISA_PRECO, VENDEDOR, TIPO_FRETE, OBSERVACAO, SEQUENCIAL_TRANSPORTADORA)\n"
        "values (:ID_PESQUISA_PRECO_FORNECEDOR, TRUNC(CAST(:DATA AS timestamp)), :CODIGO_FORNECEDOR, TRUNC(CAST(:DATA_VALIDADE AS timestamp)),\n"
        "       NVL(CAST(:VALOR_FRETE AS numeric), 0), :TIPO_PESQUISA_PRECO, :VENDEDOR, :TIPO_FRETE, :OBSERVACAO, :SEQUENCIAL_TRANSPORTADORA)"));
    UpdateSQL1.ModifySQL().SetText(QStringLiteral(
        "update KORVA_MAT.PESQUISA_PRECO_FORNECEDOR\n"
        "   set DATA = TRUNC(CAST(:DATA AS timestamp)), CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
        "       DATA_VALIDADE = TRUNC(CAST(:DATA_VALIDADE AS timestamp)), VALOR_FRETE = NVL(CAST(:VALOR_FRETE AS numeric), 0),\n"
        "       TIPO_PESQUISA_PRECO = :TIPO_PESQUISA_PRECO, VENDEDOR = :VENDEDOR, TIPO_FRETE = :TIPO_FRETE,\n"
        "       OBSERVACAO = :OBSERVACAO, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA\n"
        " where ID_PESQUISA_PRECO_FORNECEDOR = :OLD_ID_PESQUISA_PRECO_FORNECEDOR"));
    UpdateSQL1.DeleteSQL().SetText(QStringLiteral(
        "delete from KORVA_MAT.PESQUISA_PRECO_FORNECEDOR where ID_PESQUISA_PRECO_FORNECEDOR = :OLD_ID_PESQUISA_PRECO_FORNECEDOR"));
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
        q.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"))
            .SetValue(qint64(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_PESQUISA_PRECO_FORNECEDOR"))));
        q.FieldByName(QStringLiteral("Tipo da Pesquisa de Preço")).SetAsString(QStringLiteral("C"));
        q.FieldByName(QStringLiteral("Tipo de Frete")).SetAsString(QStringLiteral("C"));
        // Supplier 0 stands for "all" in the search, never for a survey's supplier.
        if (Fornecedor() != 0) {
            q.FieldByName(QStringLiteral("Código do Fornecedor")).SetValue(Fornecedor());
            q.FieldByName(QStringLiteral("Razão Social")).SetAsString(Label3->text());
        }
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        q.FieldByName(QStringLiteral("Data")).SetAsDateTime(hoje);
        q.FieldByName(QStringLiteral("Data de Validade")).SetAsDateTime(hoje);
    };
    Q_Pesquisa_Preco.BeforePost = [](DataSet& q) {
        // Stored 0 when empty; the list shows what is stored.
        if (q.FieldByName(QStringLiteral("Valor do Frete")).IsNull()) q.FieldByName(QStringLiteral("Valor do Frete")).SetAsFloat(0);
        const QString tipo = q.FieldByName(QStringLiteral("Tipo da Pesquisa de Preço")).AsString();
        Field& d = q.FieldByName(QStringLiteral("Descrição do Tipo de Pesquisa"));
        if (tipo == QLatin1String("C")) d.SetAsString(QStringLiteral("Consulta"));
        else if (tipo == QLatin1String("T")) d.SetAsString(QStringLiteral("Tabela de Preço"));
        else if (tipo == QLatin1String("P")) d.SetAsString(QStringLiteral("Promoção"));
    };
    Q_Pesquisa_Preco.AfterPost = [this](DataSet&) {
        // The supplier of a posted survey stays.
        if (auto* d = F_Pesquisa_Preco_Novo_Detalhe) {
            d->DBEdit1->setEnabled(false);
            ui::SetColor(d->DBEdit1, ui::clMenu());
            d->b_fornecedor->setEnabled(false);
        }
    };

    B_Copiar = AddButton(QStringLiteral("B_Copiar"), QStringLiteral("&Copiar Pesquisa"), QStringLiteral("Copia a pesquisa corrente"),
                         QStringLiteral("adiciona"));
    B_Copiar->OnClick = [this](QObject* s) { B_CopiarClick(s); };

    // The search panel.
    Panel1 = new ui::Panel(Client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(Panel1);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(6);
    Edit1 = new ui::NumericEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(80);
    Edit1->SetText(QStringLiteral("0"));
    b_fornecedor = botaoPesquisa(Panel1, "b_fornecedor");
    Label3 = new ui::Label(QStringLiteral("<Todos>"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setMinimumWidth(260);
    CheckBox1 = new ui::CheckBox(QStringLiteral("Período"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateEdit1 = new ui::DateEdit(Panel1);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setFixedWidth(110);
    DateEdit2 = new ui::DateEdit(Panel1);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    DateEdit2->setFixedWidth(110);
    CheckBox2 = new ui::CheckBox(QStringLiteral("Material"), Panel1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit2 = new ui::NumericEdit(Panel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(80);
    Edit2->SetText(QStringLiteral("0"));
    b_material = botaoPesquisa(Panel1, "b_material");
    Label4 = new ui::Label(QString(), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    b_executa = botao(Panel1, "b_executa", QStringLiteral("E&xecuta"), QStringLiteral("Executa a pesquisa"));
    b_executa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b_executa->SetGlyph(QStringLiteral("localiza"));
    g->addWidget(new ui::Label(QStringLiteral("Fornecedor"), Panel1), 0, 0);
    g->addLayout(linha({Edit1, b_fornecedor, Label3}), 0, 1);
    g->addWidget(CheckBox1, 1, 0);
    g->addLayout(linha({DateEdit1, new ui::Label(QStringLiteral("a"), Panel1), DateEdit2}), 1, 1);
    g->addWidget(CheckBox2, 2, 0);
    g->addLayout(linha({Edit2, b_material, Label4}), 2, 1);
    g->addWidget(b_executa, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    g->setColumnStretch(1, 1);
    ClientLayout()->addWidget(Panel1);

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Pesquisa_Preco);
    DBGrid1->SetColumns({{QStringLiteral("Data"), QStringLiteral("Data"), 85},
                         {QStringLiteral("Código do Fornecedor"), QStringLiteral("Código"), 65},
                         {QStringLiteral("Razão Social"), QStringLiteral("Razão Social"), 260},
                         {QStringLiteral("Data de Validade"), QStringLiteral("Data de Validade"), 115},
                         {QStringLiteral("Valor do Frete"), QStringLiteral("Valor do Frete"), 95},
                         {QStringLiteral("Descrição do Tipo de Pesquisa"), QStringLiteral("Tipo de Pesquisa"), 115},
                         {QStringLiteral("Vendedor"), QStringLiteral("Vendedor"), 120}});
    DBGrid1->OnTitleClick = [this](ui::DBGrid& grid, int column) { OnCliqueTitulo(grid, column); };
    DBGrid1->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ClientLayout()->addWidget(DBGrid1, 1);
    Grid = DBGrid1;

    CheckBox1->OnClick = [this](QObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](QObject* s) { CheckBox2Click(s); };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    Edit2->OnExit = [this](QObject* s) { Edit2Exit(s); };
    Edit1->OnKeyDown = [this](QObject*, int& key) {
        if (key == Qt::Key_F3) { key = 0; b_fornecedor->Click(); }
    };
    Edit2->OnKeyDown = [this](QObject*, int& key) {
        if (key == Qt::Key_F3 && b_material->isEnabled()) { key = 0; b_material->Click(); }
    };
    b_fornecedor->OnClick = [this](QObject* s) { b_fornecedorClick(s); };
    b_material->OnClick = [this](QObject* s) { b_materialClick(s); };
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    resize(920, 520);
}

void TF_Pesquisa_Preco_Novo::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &Q_Pesquisa_Preco;
    anterior_ = F_Pesquisa_Preco_Novo;
    F_Pesquisa_Preco_Novo = this;
    F_Pesquisa_Preco_Novo_Detalhe = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe>(*this);
}

void TF_Pesquisa_Preco_Novo::FormShow()
{
    TF_EntryGrid2::FormShow();
    DateEdit1->setEnabled(false);
    DateEdit2->setEnabled(false);
    Edit2->setEnabled(false);
    b_material->setEnabled(false);
    sql = Q_Pesquisa_Preco.SQL().Text();
}

void TF_Pesquisa_Preco_Novo::FormDestroy()
{
    TF_EntryGrid2::FormDestroy();
    if (F_Pesquisa_Preco_Novo_Detalhe) F_Pesquisa_Preco_Novo_Detalhe->Free();
    F_Pesquisa_Preco_Novo_Detalhe = nullptr;
    if (F_Pesquisa_Preco_Novo == this) F_Pesquisa_Preco_Novo = anterior_;
}

void TF_Pesquisa_Preco_Novo::FormClose(ui::CloseAction& action)
{
    TF_EntryGrid2::FormClose(action);
    if (LiberaAoFechar && action != ui::CloseAction::None) action = ui::CloseAction::Free;
}

qint64 TF_Pesquisa_Preco_Novo::Fornecedor() const { return qint64(framework::TextoParaNumero(Edit1->Text(), 0)); }
qint64 TF_Pesquisa_Preco_Novo::Material() const { return qint64(framework::TextoParaNumero(Edit2->Text(), 0)); }

void TF_Pesquisa_Preco_Novo::B_NovoClick(QObject*) { F_Pesquisa_Preco_Novo_Detalhe->NovoRegistro(Q_Pesquisa_Preco); }

void TF_Pesquisa_Preco_Novo::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    if (!Q_Pesquisa_Preco.Active() || Q_Pesquisa_Preco.IsEmpty()) return;
    F_Pesquisa_Preco_Novo_Detalhe->AlteraRegistro(Q_Pesquisa_Preco);
}

void TF_Pesquisa_Preco_Novo::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    if (!Q_Pesquisa_Preco.Active() || Q_Pesquisa_Preco.IsEmpty()) return;
    F_Pesquisa_Preco_Novo_Detalhe->ExcluiRegistro(Q_Pesquisa_Preco);
}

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
        Edit2->SetText(QStringLiteral("0"));
        Label4->clear();
    }
}

void TF_Pesquisa_Preco_Novo::b_fornecedorClick(QObject*)
{
    const QVariant v = framework::F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT DISTINCT F.razao_social \"Razão Social\", F.codigo_fornecedor \"Código\", F.cgc \"CGC\",\n"
                       "       F.nome_fantasia \"Fantasia\"\n"
                       "  FROM KORVA_MAT.Fornecedor F, KORVA_MAT.Grupo_Fornecedor GF, KORVA_MAT.Grupo_Usuario GU\n"
                       " WHERE GF.Codigo_Fornecedor = F.Codigo_Fornecedor AND GF.Codigo_Familia = GU.Codigo_Familia"
                       " AND GF.Codigo_Grupo = GU.Codigo_Grupo\n"
                       "   AND GU.Usuario = trim(session_user) AND GU.Confirma_Compra = '1'"),
        2, 1, 1, framework::TF_PesquisaGlobal2::pgWordSearch);
    if (!v.isValid() || v.isNull()) return;
    Edit1->SetText(v.toString());
    Edit1Exit(Edit1);
}

void TF_Pesquisa_Preco_Novo::Edit1Exit(QObject*)
{
    const qint64 codigo = Fornecedor();
    if (codigo == 0) {
        Label3->SetCaption(QStringLiteral("<Todos>"));
        return;
    }
    Label3->SetCaption(RetornaCampo(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("RAZAO_SOCIAL"),
                                    QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo)
                           .toString());
}

void TF_Pesquisa_Preco_Novo::b_materialClick(QObject*)
{
    const QVariant v = PesquisaCodigo(QStringLiteral("select nome \"Nome\", codigo_material \"Código\" from korva_mat.material"
                                          " where nome like :wordsearch order by nome"));
    if (!v.isValid() || v.isNull()) return;
    Edit2->SetText(v.toString());
    Edit2Exit(Edit2);
}

void TF_Pesquisa_Preco_Novo::Edit2Exit(QObject*)
{
    const qint64 codigo = Material();
    if (codigo == 0) return;
    Label4->SetCaption(RetornaCampo(QStringLiteral("KORVA_MAT.Material"), QStringLiteral("NOME"), QStringLiteral("CODIGO_MATERIAL"),
                                    QString(), codigo)
                           .toString());
}

void TF_Pesquisa_Preco_Novo::b_executaClick(QObject*)
{
    if (CheckBox2->Checked() && Material() == 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Precisa digitar um material !"), ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    }
    ui::HourGlass wait;
    Q_Pesquisa_Preco.Close();
    if (!sql.isEmpty()) Q_Pesquisa_Preco.SQL().SetText(sql);
    Q_Pesquisa_Preco.ParamByName(QStringLiteral("fornecedor")).SetAsInteger(Fornecedor());
    if (CheckBox1->Checked()) {
        Q_Pesquisa_Preco.SQL().Add(QStringLiteral(
            "AND PESQUISA_PRECO_FORNECEDOR.DATA BETWEEN CAST(:data_inicial AS timestamp) AND CAST(:data_final AS timestamp)"));
        Q_Pesquisa_Preco.ParamByName(QStringLiteral("data_inicial")).SetAsDate(DateEdit1->Date());
        Q_Pesquisa_Preco.ParamByName(QStringLiteral("data_final")).SetAsDate(DateEdit2->Date());
    }
    if (CheckBox2->Checked()) {
        Q_Pesquisa_Preco.SQL().Add(QStringLiteral("AND   EXISTS(SELECT * FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR"));
        Q_Pesquisa_Preco.SQL().Add(QStringLiteral(
            "WHERE ITEM_PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR"));
        Q_Pesquisa_Preco.SQL().Add(QStringLiteral("AND   ITEM_PESQUISA_PRECO_FORNECEDOR.CODIGO_MATERIAL = CAST(:MATERIAL AS bigint))"));
        Q_Pesquisa_Preco.ParamByName(QStringLiteral("MATERIAL")).SetAsInteger(Material());
    }
    Q_Pesquisa_Preco.Open();
}

// ---- the record form -------------------------------------------------------------

TF_Pesquisa_Preco_Novo_Detalhe::TF_Pesquisa_Preco_Novo_Detalhe(TF_Pesquisa_Preco_Novo& lista)
    : TF_DetailGrid2(&lista), Lista(lista), Q_Item(QStringLiteral("Data_Base")), DS_Item(&Q_Item),
      Q_Forma_Pagamento(QStringLiteral("Data_Base")), DS_Forma_Pagamento(&Q_Forma_Pagamento), Q_Material(QStringLiteral("Data_Base")),
      DS_Material(&Q_Material), Q_Conversao(QStringLiteral("Data_Base")), Q_Dados(QStringLiteral("Data_Base")),
      Q_Soma(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_Pesquisa_Preco_Novo_Detalhe"));
    SetCaption(QStringLiteral("Detalhe da Pesquisa de Preço"));

    Q_Item.Name = QStringLiteral("Q_Item");
    Q_Item.SQL().SetText(QStringLiteral(
        "SELECT I.ID_ITEM_PESQ_PRECO_FORNECEDOR, I.ID_PESQUISA_PRECO_FORNECEDOR, I.CODIGO_MATERIAL, I.PRECO, I.DESCONTO,\n"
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
        "ORDER BY I.ID_ITEM_PESQ_PRECO_FORNECEDOR"));
    Q_Item.SetCachedUpdates(true);
    Q_Item.SetUpdateObject(&UpdateSQL1);
    UpdateSQL1.InsertSQL().SetText(QStringLiteral(
        "insert into KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR (ID_ITEM_PESQ_PRECO_FORNECEDOR, ID_PESQUISA_PRECO_FORNECEDOR,\n"
        "       CODIGO_MATERIAL, PRECO, DESCONTO, ICMS, IPI, UNIDADE_MEDIDA, FATOR_CONVERSAO, COMPRA_MINIMA, DISPONIBILIDADE,\n"
        "       QUANTIDADE_EMBALAGEM, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS)\n"
        "values (:ID_ITEM_PESQ_PRECO_FORNECEDOR, :ID_PESQUISA_PRECO_FORNECEDOR, :CODIGO_MATERIAL, NVL(CAST(:PRECO AS numeric), 0),\n"
        "       NVL(CAST(:DESCONTO AS numeric), 0), NVL(CAST(:ICMS AS numeric), 0), NVL(CAST(:IPI AS numeric), 0), :UNIDADE_MEDIDA,\n"
        "       NVL(CAST(:FATOR_CONVERSAO AS numeric), 0), NVL(CAST(:COMPRA_MINIMA AS numeric), 0),\n"
        "       NVL(CAST(:DISPONIBILIDADE AS numeric), 0), NVL(CAST(:QUANTIDADE_EMBALAGEM AS numeric), 0),\n"
        "       :DESCONTO_PROMOCIONAL, :DESCONTO_OUTROS)"));
    UpdateSQL1.ModifySQL().SetText(QStringLiteral(
        "update KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR\n"
        "   set CODIGO_MATERIAL = :CODIGO_MATERIAL, PRECO = NVL(CAST(:PRECO AS numeric), 0), DESCONTO = NVL(CAST(:DESCONTO AS numeric), 0),\n"
        "       ICMS = NVL(CAST(:ICMS AS numeric), 0), IPI = NVL(CAST(:IPI AS numeric), 0), UNIDADE_MEDIDA = :UNIDADE_MEDIDA,\n"
        "       FATOR_CONVERSAO = NVL(CAST(:FATOR_CONVERSAO AS numeric), 0), COMPRA_MINIMA = NVL(CAST(:COMPRA_MINIMA AS numeric), 0),\n"
        "       DISPONIBILIDADE = NVL(CAST(:DISPONIBILIDADE AS numeric), 0),\n"
        "       QUANTIDADE_EMBALAGEM = NVL(CAST(:QUANTIDADE_EMBALAGEM AS numeric), 0),\n"
        "       DESCONTO_PROMOCIONAL = :DESCONTO_PROMOCIONAL, DESCONTO_OUTROS = :DESCONTO_OUTROS\n"
        " where ID_ITEM_PESQ_PRECO_FORNECEDOR = :OLD_ID_ITEM_PESQ_PRECO_FORNECEDOR"));
    UpdateSQL1.DeleteSQL().SetText(QStringLiteral(
        "delete from KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR where ID_ITEM_PESQ_PRECO_FORNECEDOR = :OLD_ID_ITEM_PESQ_PRECO_FORNECEDOR"));
    Q_Item.AfterOpen = [](DataSet& q) {
        formata(q, {"PRECO", "PRECO_LIQUIDO", "FATOR_CONVERSAO", "COMPRA_MINIMA", "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM"}, kNumero);
        formata(q, {"DESCONTO", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ICMS", "IPI"}, kPercentual);
    };
    Q_Item.OnNewRecord = [this](DataSet& q) {
        q.FieldByName(QStringLiteral("ID_ITEM_PESQ_PRECO_FORNECEDOR"))
            .SetValue(qint64(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_ITEM_PESQ_PRECO_FORNECEDOR"))));
        const QVariant id = Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value();
        q.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).SetValue(id);
        q.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value());
        q.FieldByName(QStringLiteral("MATERIAL")).SetValue(Q_Material.FieldByName(QStringLiteral("MATERIAL")).Value());
        q.FieldByName(QStringLiteral("UNIDADE_MEDIDA")).SetValue(Q_Conversao.FieldByName(QStringLiteral("UNIDADE_MEDIDA_CONVERSAO")).Value());
        q.FieldByName(QStringLiteral("FATOR_CONVERSAO")).SetValue(Q_Conversao.FieldByName(QStringLiteral("FATOR_CONVERSAO")).Value());
        q.FieldByName(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA1")).SetValue(Q_Material.FieldByName(QStringLiteral("UNIDADE_MEDIDA")).Value());
        for (const char* c : {"PRECO", "DESCONTO", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "PRECO_LIQUIDO", "COMPRA_MINIMA",
                              "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM"})
            q.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
        Q_Dados.Close();
        Q_Dados.ParamByName(QStringLiteral("ID")).SetValue(id);
        Q_Dados.Open();
        const bool tem = !Q_Dados.IsEmpty();
        q.FieldByName(QStringLiteral("ICMS")).SetAsFloat(tem ? Q_Dados.FieldByName(QStringLiteral("ICMS")).AsFloat() : 0);
        q.FieldByName(QStringLiteral("IPI")).SetAsFloat(tem ? Q_Dados.FieldByName(QStringLiteral("IPI")).AsFloat() : 0);
        Q_Dados.Close();
    };
    Q_Item.BeforePost = [this](DataSet&) {
        if (F_Pesquisa_Preco_Novo_Detalhe_Item) F_Pesquisa_Preco_Novo_Detalhe_Item->Calcula_Precos();
    };

    Q_Forma_Pagamento.Name = QStringLiteral("Q_Forma_Pagamento");
    Q_Forma_Pagamento.SQL().SetText(QStringLiteral(
        "SELECT P.ID_PAG_PES_PRECO_FORNECEDOR, P.ID_PESQUISA_PRECO_FORNECEDOR, P.CODIGO_FORMA_PAGAMENTO, TRUNC(P.DATA) DATA,\n"
        "       P.PERCENTUAL, F.DESCRICAO FORMA_PAGAMENTO\n"
        "  FROM KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR P\n"
        "  LEFT JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO\n"
        " WHERE P.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA_PRECO_FORNECEDOR AS bigint)\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */\n"
        "ORDER BY P.ID_PAG_PES_PRECO_FORNECEDOR"));
    Q_Forma_Pagamento.SetCachedUpdates(true);
    Q_Forma_Pagamento.SetUpdateObject(&UpdateSQL2);
    UpdateSQL2.InsertSQL().SetText(QStringLiteral(
        "insert into KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR (ID_PAG_PES_PRECO_FORNECEDOR, ID_PESQUISA_PRECO_FORNECEDOR,\n"
        "       CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL)\n"
        "values (:ID_PAG_PES_PRECO_FORNECEDOR, :ID_PESQUISA_PRECO_FORNECEDOR, :CODIGO_FORMA_PAGAMENTO, TRUNC(CAST(:DATA AS timestamp)),\n"
        "       NVL(CAST(:PERCENTUAL AS numeric), 0))"));
    UpdateSQL2.ModifySQL().SetText(QStringLiteral(
        "update KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR\n"
        "   set CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO, DATA = TRUNC(CAST(:DATA AS timestamp)),\n"
        "       PERCENTUAL = NVL(CAST(:PERCENTUAL AS numeric), 0)\n"
        " where ID_PAG_PES_PRECO_FORNECEDOR = :OLD_ID_PAG_PES_PRECO_FORNECEDOR"));
    UpdateSQL2.DeleteSQL().SetText(QStringLiteral(
        "delete from KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR where ID_PAG_PES_PRECO_FORNECEDOR = :OLD_ID_PAG_PES_PRECO_FORNECEDOR"));
    Q_Forma_Pagamento.AfterOpen = [](DataSet& q) {
        formata(q, {"PERCENTUAL"}, "##,###,##0.00%");
        formata(q, {"DATA"}, "dd/mm/yyyy");
    };
    Q_Forma_Pagamento.OnNewRecord = [this](DataSet& q) {
        const double soma = SomaPercentual();
        if (soma >= 100) {
            ui::Dialogs::MessageDlg(QStringLiteral("Percentual atingiu ou ultrapassou 100% !"), ui::MsgDlgType::Information, ui::mbOK);
            throw platform::Abort();
        }
        q.FieldByName(QStringLiteral("ID_PAG_PES_PRECO_FORNECEDOR"))
            .SetValue(qint64(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_PAG_PES_PRECO_FORNECEDOR"))));
        q.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"))
            .SetValue(Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value());
        q.FieldByName(QStringLiteral("PERCENTUAL")).SetAsFloat(100 - soma);
    };

    Q_Material.Name = QStringLiteral("Q_Material");
    Q_Material.ReadOnly = true;
    Q_Material.SQL().SetText(sqlMateriais(QString()));
    Q_Conversao.SQL().SetText(QStringLiteral(
        "SELECT UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT FROM KORVA_MAT.CONVERSAO_UNIDADE\n"
        " WHERE CODIGO_MATERIAL=CAST(:material AS bigint) AND UNIDADE_DEFAULT=1"));
    Q_Dados.SQL().SetText(QStringLiteral(
        "SELECT ICMS, IPI FROM KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR WHERE ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID AS bigint)"));
    Q_Soma.SQL().SetText(QStringLiteral(
        "SELECT SUM(PAGAMENTO_PES_PRECO_FORNECEDOR.PERCENTUAL) TOTAL FROM KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR\n"
        " WHERE PAGAMENTO_PES_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID AS bigint)"));

    auto* ds = &Lista.DS_Pesquisa_Preco;
    auto bind = [ds](auto* control, const QString& field, const char* name) { return Liga(control, ds, field, name); };

    // Header.
    Panel1 = new ui::Panel(Client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* hg = new QGridLayout(Panel1);
    hg->setContentsMargins(4, 4, 4, 4);
    DBEdit1 = bind(new ui::DBEdit(Panel1), QStringLiteral("Código do Fornecedor"), "DBEdit1");
    DBEdit1->setFixedWidth(80);
    b_fornecedor = botaoPesquisa(Panel1, "b_fornecedor");
    DBText1 = bind(new ui::DBText(Panel1), QStringLiteral("Razão Social"), "DBText1");
    DBText1->setMinimumWidth(300);
    DBDateEdit1 = bind(new ui::DBDateEdit(Panel1), QStringLiteral("Data"), "DBDateEdit1");
    DBDateEdit1->setFixedWidth(110);
    DBRadioGroup1 = bind(new ui::DBRadioGroup(QStringLiteral("Tipo"), Panel1), QStringLiteral("Tipo da Pesquisa de Preço"), "DBRadioGroup1");
    DBRadioGroup1->SetItems({QStringLiteral("Consulta"), QStringLiteral("Tabela de Preço"), QStringLiteral("Promoção")});
    DBRadioGroup1->Values = {QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("P")};
    DBRadioGroup1->SetColumns(3);
    hg->addWidget(new ui::Label(QStringLiteral("Fornecedor"), Panel1), 0, 0, Qt::AlignRight);
    hg->addLayout(linha({DBEdit1, b_fornecedor, DBText1}), 0, 1);
    hg->addWidget(new ui::Label(QStringLiteral("Data"), Panel1), 1, 0, Qt::AlignRight);
    hg->addLayout(linha({DBDateEdit1}), 1, 1);
    hg->addWidget(DBRadioGroup1, 0, 2, 2, 1);
    hg->setColumnStretch(1, 1);
    ClientLayout()->addWidget(Panel1);

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = PageControl1->AddSheet(QStringLiteral("TabSheet1"), QStringLiteral("Itens"));
    TabSheet2 = PageControl1->AddSheet(QStringLiteral("TabSheet2"), QStringLiteral("Fechamento"));
    TabSheet3 = PageControl1->AddSheet(QStringLiteral("TabSheet3"), QStringLiteral("Observações"));
    ClientLayout()->addWidget(PageControl1, 1);

    // Page "Itens": the materials on offer, the search, the quoted items.
    auto* itens = new QVBoxLayout(TabSheet1);
    auto* busca = new ui::GroupBox(QStringLiteral("&Pesquisar Material"), TabSheet1);
    busca->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new ui::Edit(busca);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Maiusculas(Edit1);
    ComboBox1 = new ui::ComboBox(busca);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->SetItems({QStringLiteral("Contendo"), QStringLiteral("Finalizado"), QStringLiteral("Iniciado")});
    ComboBox1->SetItemIndex(2);
    b_executa = botaoPesquisa(busca, "b_executa");
    b_executa->SetHint(QStringLiteral("F9 Executa Pesquisa"));
    auto* bl = new QHBoxLayout(busca);
    bl->addWidget(Edit1, 1);
    bl->addWidget(ComboBox1);
    bl->addWidget(b_executa);
    itens->addWidget(busca);
    DBGrid1 = new ui::DBGrid(TabSheet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Material);
    DBGrid1->SetColumns({{QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código"), 70},
                         {QStringLiteral("MATERIAL"), QStringLiteral("Descrição"), 330},
                         {QStringLiteral("FAMILIA"), QStringLiteral("Família"), 60},
                         {QStringLiteral("GRUPO"), QStringLiteral("Grupo"), 55},
                         {QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("Unidade de Medida"), 130},
                         {QStringLiteral("IDENTIFICACAO"), QStringLiteral("Identificação"), 160}});
    itens->addWidget(DBGrid1, 2);
    b_adiciona = botao(TabSheet1, "b_adiciona", QStringLiteral("&Adiciona"));
    b_remove = botao(TabSheet1, "b_remove", QStringLiteral("&Remove"));
    itens->addLayout(linha({b_adiciona, b_remove}));
    DBGrid2 = new ui::DBGrid(TabSheet1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(&DS_Item);
    DBGrid2->SetColumns({{QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código"), 65},
                         {QStringLiteral("MATERIAL"), QStringLiteral("Descrição"), 210},
                         {QStringLiteral("PRECO"), QStringLiteral("Preço"), 80},
                         {QStringLiteral("DESCONTO"), QStringLiteral("Desconto (%)"), 85},
                         {QStringLiteral("DESCONTO_PROMOCIONAL"), QStringLiteral("Desc. Prom. (%)"), 105},
                         {QStringLiteral("DESCONTO_OUTROS"), QStringLiteral("Outros Desc. (%)"), 110},
                         {QStringLiteral("ICMS"), QStringLiteral("ICMS"), 55},
                         {QStringLiteral("IPI"), QStringLiteral("IPI"), 55},
                         {QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("Unid. Med."), 70},
                         {QStringLiteral("PRECO_LIQUIDO"), QStringLiteral("Preço Líquido"), 90}});
    itens->addWidget(DBGrid2, 3);
    b_modifica = botao(TabSheet1, "b_modifica", QStringLiteral("&Modifica"));
    itens->addLayout(linha({b_modifica}));

    // Page "Fechamento": validity, freight, carrier, salesperson, payments.
    auto* fech = new QVBoxLayout(TabSheet2);
    auto* ff = new QFormLayout;
    ff->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBDateEdit2 = bind(new ui::DBDateEdit(TabSheet2), QStringLiteral("Data de Validade"), "DBDateEdit2");
    DBDateEdit2->setFixedWidth(110);
    AdrockDBRadioGroup1 = bind(new ui::DBRadioGroup(QStringLiteral("Frete"), TabSheet2), QStringLiteral("Tipo de Frete"), "AdrockDBRadioGroup1");
    AdrockDBRadioGroup1->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("A Retirar")});
    AdrockDBRadioGroup1->Values = {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("A")};
    AdrockDBRadioGroup1->SetColumns(3);
    AdrockDBRadioGroup1->setFixedWidth(330);
    DBEdit2 = bind(new ui::DBEdit(TabSheet2), QStringLiteral("Valor do Frete"), "DBEdit2");
    DBEdit2->setFixedWidth(110);
    L_Valor_Frete = new ui::Label(QStringLiteral("Valor do Frete"), TabSheet2);
    DBEdit3 = bind(new ui::DBEdit(TabSheet2), QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), "DBEdit3");
    DBEdit3->setFixedWidth(80);
    b_transportadora = botaoPesquisa(TabSheet2, "b_transportadora");
    DBText2 = bind(new ui::DBText(TabSheet2), QStringLiteral("Razão Social da Transportadora"), "DBText2");
    DBText2->setMinimumWidth(280);
    DBEdit4 = bind(new ui::DBEdit(TabSheet2), QStringLiteral("Vendedor"), "DBEdit4");
    DBEdit4->setMaxLength(60);
    DBEdit4->setFixedWidth(330);
    ff->addRow(QStringLiteral("Data de Validade"), DBDateEdit2);
    ff->addRow(QString(), AdrockDBRadioGroup1);
    ff->addRow(L_Valor_Frete, DBEdit2);
    ff->addRow(QStringLiteral("Transportadora"), linha({DBEdit3, b_transportadora, DBText2}));
    ff->addRow(QStringLiteral("Vendedor"), DBEdit4);
    fech->addLayout(ff);
    auto* pag = new ui::GroupBox(QStringLiteral("Forma de Pagamento"), TabSheet2);
    pag->setObjectName(QStringLiteral("GroupBox2"));
    auto* pl = new QVBoxLayout(pag);
    DBGrid3 = new ui::DBGrid(pag);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(&DS_Forma_Pagamento);
    DBGrid3->SetColumns({{QStringLiteral("CODIGO_FORMA_PAGAMENTO"), QStringLiteral("Código"), 65},
                         {QStringLiteral("FORMA_PAGAMENTO"), QStringLiteral("Forma de Pagamento"), 300},
                         {QStringLiteral("DATA"), QStringLiteral("Data"), 90},
                         {QStringLiteral("PERCENTUAL"), QStringLiteral("Percentual"), 90}});
    pl->addWidget(DBGrid3, 1);
    b_adiciona_pagamento = botao(pag, "b_adiciona_pagamento", QStringLiteral("Adiciona"));
    b_modifica_pagamento = botao(pag, "b_modifica_pagamento", QStringLiteral("Modifica"));
    b_exclui_pagamento = botao(pag, "b_exclui_pagamento", QStringLiteral("Exclui"));
    pl->addLayout(linha({b_adiciona_pagamento, b_modifica_pagamento, b_exclui_pagamento}));
    fech->addWidget(pag, 1);

    // Page "Observações".
    auto* obs = new QVBoxLayout(TabSheet3);
    DBMemo1 = bind(new ui::DBMemo(TabSheet3), QStringLiteral("Observação"), "DBMemo1");
    obs->addWidget(DBMemo1);

    // Pop-up menus of the grids; they act only while the survey is being edited.
    PopupMaterial = new ui::PopupMenu(DBGrid1);
    auto* adiciona = PopupMaterial->AddItem(QStringLiteral("Adiciona2"), QStringLiteral("&Adiciona"), QStringLiteral("Insert"), DBGrid1);
    adiciona->OnClick = [this](QObject*) { if (editando() && b_adiciona->isEnabled()) AdicionaItem(); };
    PopupItem = new ui::PopupMenu(DBGrid2);
    auto* modificaItem = PopupItem->AddItem(QStringLiteral("Modifica2"), QStringLiteral("Modifica"), QStringLiteral("Return"), DBGrid2);
    modificaItem->OnClick = [this](QObject*) { if (editando()) ModificaItem(); };
    auto* excluiItem = PopupItem->AddItem(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"), DBGrid2);
    excluiItem->OnClick = [this](QObject*) { if (editando()) RemoveItem(); };
    PopupPagamento = new ui::PopupMenu(DBGrid3);
    auto* adicionaPag = PopupPagamento->AddItem(QStringLiteral("Adiciona3"), QStringLiteral("Adiciona"), QStringLiteral("Insert"), DBGrid3);
    adicionaPag->OnClick = [this](QObject*) { if (editando()) AdicionaPagamento(); };
    auto* modificaPag = PopupPagamento->AddItem(QStringLiteral("Modifica3"), QStringLiteral("Modifica"), QStringLiteral("Return"), DBGrid3);
    modificaPag->OnClick = [this](QObject*) { if (editando()) ModificaPagamento(); };
    auto* excluiPag = PopupPagamento->AddItem(QStringLiteral("Exclui3"), QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"), DBGrid3);
    excluiPag->OnClick = [this](QObject*) { if (editando()) ExcluiPagamento(); };
    for (ui::DBGrid* grid : {DBGrid1, DBGrid2, DBGrid3}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        ui::PopupMenu* menu = grid == DBGrid1 ? PopupMaterial : grid == DBGrid2 ? PopupItem : PopupPagamento;
        connect(grid, &QWidget::customContextMenuRequested, grid, [grid, menu](const QPoint& p) { menu->popup(grid->mapToGlobal(p)); });
        grid->OnTitleClick = [](ui::DBGrid& g, int column) { framework::OrdenaPorColuna(g, column); };
    }

    b_adiciona->OnClick = [this](QObject*) { AdicionaItem(); };
    b_remove->OnClick = [this](QObject*) { RemoveItem(); };
    b_modifica->OnClick = [this](QObject*) { ModificaItem(); };
    DBGrid2->OnDblClick = [this](QObject*) { if (b_modifica->isEnabled()) ModificaItem(); };
    b_adiciona_pagamento->OnClick = [this](QObject*) { AdicionaPagamento(); };
    b_modifica_pagamento->OnClick = [this](QObject*) { ModificaPagamento(); };
    b_exclui_pagamento->OnClick = [this](QObject*) { ExcluiPagamento(); };
    DBGrid3->OnDblClick = [this](QObject*) { if (b_modifica_pagamento->isEnabled()) ModificaPagamento(); };
    b_executa->OnClick = [this](QObject*) { PesquisaMaterial(); };
    Edit1->OnExit = [this](QObject*) { PesquisaMaterial(); };

    AdrockDBRadioGroup1->OnClick = [this](QObject*) { AplicaFrete(true); };
    DBEdit1->OnEnter = [this](QObject*) { fornecedorAnterior_ = DBEdit1->Field() ? DBEdit1->Field()->Value() : QVariant(); };
    DBEdit1->OnExit = [this](QObject*) {
        if (DBEdit1->text().trimmed().isEmpty() || !editando()) return;
        Field& codigo = Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Código do Fornecedor"));
        Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Razão Social"))
            .SetValue(RetornaCampo(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("RAZAO_SOCIAL"),
                                   QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo.Value()));
        if (codigo.AsString() != fornecedorAnterior_.toString()) ReabreMaterial();
        fornecedorAnterior_ = codigo.Value();
    };
    b_fornecedor->OnClick = [this](QObject*) {
        const QVariant v = framework::F_PesquisaGlobal2->Open(
            QStringLiteral("SELECT razao_social \"Nome\", codigo_fornecedor \"Código\", nome_fantasia \"Nome Fantasia\""
                           " FROM KORVA_MAT.Fornecedor"),
            2, 1, 1, framework::TF_PesquisaGlobal2::pgWordSearch);
        if (!v.isValid() || v.isNull() || !DS_Material.dataSet()) return;
        if (!Lista.DS_Pesquisa_Preco.Edit()) return;
        fornecedorAnterior_ = Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Código do Fornecedor")).Value();
        Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Código do Fornecedor")).SetValue(v);
        DBEdit1->OnExit(DBEdit1);
    };
    DBEdit3->OnExit = [this](QObject*) {
        if (!editando()) return;
        Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Razão Social da Transportadora"))
            .SetValue(RetornaCampo(QStringLiteral("KORVA_VEN.V_Transportadora"), QStringLiteral("RAZAO_SOCIAL"),
                                   QStringLiteral("Sequencial_Transportadora"), QString(), DBEdit3->text().trimmed()));
    };
    b_transportadora->OnClick = [this](QObject*) {
        const QVariant v = PesquisaCodigo(QStringLiteral("select razao_social \"Razão Social\", sequencial_transportadora \"Código\""
                                              " from KORVA_VEN.V_Transportadora where razao_social like :wordsearch"));
        if (!v.isValid() || v.isNull() || !Lista.DS_Pesquisa_Preco.Edit()) return;
        Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).SetValue(v);
        DBEdit3->OnExit(DBEdit3);
    };
    resize(1000, 640);
}

void TF_Pesquisa_Preco_Novo_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    F_Pesquisa_Preco_Novo_Detalhe_Item = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Item>(*this);
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Pagamento>(*this);
}

void TF_Pesquisa_Preco_Novo_Detalhe::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    if (F_Pesquisa_Preco_Novo_Detalhe_Item) F_Pesquisa_Preco_Novo_Detalhe_Item->Free();
    if (F_Pesquisa_Preco_Novo_Detalhe_Pagamento) F_Pesquisa_Preco_Novo_Detalhe_Pagamento->Free();
    F_Pesquisa_Preco_Novo_Detalhe_Item = nullptr;
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento = nullptr;
}

bool TF_Pesquisa_Preco_Novo_Detalhe::editando() const { return purchasing::editando(Lista.Q_Pesquisa_Preco); }

void TF_Pesquisa_Preco_Novo_Detalhe::FormShow()
{
    DBEdit1->setEnabled(true);
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    PageControl1->SetActivePage(TabSheet1);
    AplicaFrete(false);
    if (Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Tipo de Frete")).AsString() == QLatin1String("C")) {
        Edit1->clear();
        ComboBox1->SetItemIndex(2);
    }
    ReabreMaterial();
    const QVariant id = Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value();
    for (platform::db::Query* q : {&Q_Item, &Q_Forma_Pagamento}) {
        q->Close();
        q->ParamByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).SetValue(id);
        q->Open();
    }
    fornecedorAnterior_ = Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("Código do Fornecedor")).Value();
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
    const QString tipo = q.FieldByName(QStringLiteral("Tipo de Frete")).AsString();
    const bool retirar = tipo == QLatin1String("A");
    const bool transportadora = tipo == QLatin1String("F") || retirar;
    if (valores && editando()) {
        if (!retirar) q.FieldByName(QStringLiteral("Valor do Frete")).SetAsFloat(0);
        if (!transportadora) {
            q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).Clear();
            q.FieldByName(QStringLiteral("Razão Social da Transportadora")).SetAsString(QString());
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
    Q_Material.ParamByName(QStringLiteral("FORNECEDOR")).SetValue(q.FieldByName(QStringLiteral("Código do Fornecedor")).Value());
    Q_Material.ParamByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"))
        .SetValue(q.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value());
    Q_Material.Open();
}

double TF_Pesquisa_Preco_Novo_Detalhe::SomaPercentual()
{
    Q_Soma.Close();
    Q_Soma.ParamByName(QStringLiteral("ID")).SetValue(
        Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value());
    Q_Soma.Open();
    const double total = Q_Soma.FieldByName(QStringLiteral("TOTAL")).IsNull() ? 0 : Q_Soma.FieldByName(QStringLiteral("TOTAL")).AsFloat();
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
    const QString material = Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsString();
    Q_Conversao.Close();
    Q_Conversao.ParamByName(QStringLiteral("material")).SetValue(Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value());
    Q_Conversao.Open();
    if (Q_Conversao.IsEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Precisa ter uma conversão default para o material ") + material + QStringLiteral("\r") +
                                    QStringLiteral("Processo Cancelado !"),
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
    gravaPendentes(Q_Item, Q_Item.database());
    ReabreMaterial();
}

void TF_Pesquisa_Preco_Novo_Detalhe::AdicionaPagamento()
{
    if (!editando()) return;
    gravaCabecalhoNovo();
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento->NovoRegistro(Q_Forma_Pagamento);
}

void TF_Pesquisa_Preco_Novo_Detalhe::ModificaPagamento()
{
    if (!editando()) return;
    if (!Q_Forma_Pagamento.Active() || Q_Forma_Pagamento.IsEmpty()) return;
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento->AlteraRegistro(Q_Forma_Pagamento);
}

void TF_Pesquisa_Preco_Novo_Detalhe::ExcluiPagamento()
{
    if (!editando()) return;
    if (!Q_Forma_Pagamento.Active() || Q_Forma_Pagamento.IsEmpty()) return;
    F_Pesquisa_Preco_Novo_Detalhe_Pagamento->ExcluiRegistro(Q_Forma_Pagamento);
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
            if (Q_Material.FieldByName(QStringLiteral("MATERIAL")).AsString().startsWith(texto, Qt::CaseInsensitive)) return;
        Q_Material.First();
        return;
    }
    QString padrao;
    if (operador == QLatin1String("Contendo")) padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    else if (operador == QLatin1String("Finalizado")) padrao = QLatin1Char('%') + texto;
    else return;
    platform::db::Query busca(QStringLiteral("Data_Base"));
    busca.SQL().SetText(sqlMateriais(QStringLiteral("AND   MATERIAL.NOME LIKE :MATERIAL\n")));
    busca.ParamByName(QStringLiteral("MATERIAL")).SetAsString(padrao);
    busca.ParamByName(QStringLiteral("FORNECEDOR")).SetAsString(DBEdit1->text().trimmed());
    busca.ParamByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"))
        .SetValue(Lista.Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value());
    busca.Open();
    if (!busca.IsEmpty()) Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), busca.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value());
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
    q.ParamByName(QStringLiteral("FORNECEDOR")).SetAsInteger(0);
    q.SQL().Add(QStringLiteral("AND PESQUISA_PRECO_FORNECEDOR.ID_PESQUISA_PRECO_FORNECEDOR = CAST(:ID_PESQUISA AS bigint)"));
    q.ParamByName(QStringLiteral("ID_PESQUISA")).SetValue(idPesquisa);
    q.Open();
    auto* detalhe = lista->F_Pesquisa_Preco_Novo_Detalhe;
    framework::HabilitaControles(detalhe->Panel1, false);
    framework::HabilitaControles(detalhe->PageControl1, false);
    detalhe->ConsultaRegistro(q);
}

} // namespace korva::purchasing
