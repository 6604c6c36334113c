// The supplier form's warehouse and bank-account tabs and their record dialogs.
#include "partners/suppliers/Entidade2Fornecedor.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "integration/Cep.h"
#include "materials/UnidadeMedida.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumns.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Builds two tabs of the supplier form, one for warehouses and one for bank accounts, and the
// record dialog behind each. A tab pairs a query that caches its changes and has hand-built
// insert, update and delete statements with a read-only grid and list buttons, whose callbacks
// open a dialog for one command. The dialogs keep no record of their own: they edit the current
// row of the form's query through its data source, so grid, dialog and query events see the same
// data. Exit handlers fill dependent columns from lookups, and the bank account rules run just
// before a row is posted.
TF_Entidade2_FornecedorArmazemDetalhe* F_Entidade2_FornecedorArmazemDetalhe = nullptr;
// Like the pointer above, this is set in the dialog's constructor and reset in its destructor, so
// it is null while no such dialog exists. Neither pointer owns the dialog it names.
TF_Entidade2_Fornecedor_ContasBancarias* F_Entidade2_Fornecedor_ContasBancarias = nullptr;

namespace {

// Leading SQL comment for the list statements, the write statements and the duplicate check. The
// lookups run from the dialogs' exit handlers go without it.
const QString kTag = u"/*PRG # 4371*/"_s;

// The record dialog of a list, made for one command and released after it.
template <class D>
void AbreDetalhe(TF_Entidade2_Fornecedor& f, const std::function<void(D&)>& comando)
{
    // Each command gets a fresh dialog, so no state is carried from one record to the next. The
    // guard is a local object, so its destructor also runs when comando throws platform::Abort.
    auto* d = ui::Form::Create<D>(f);
    ui::FreeAtExit libera(d);
    // comando has finished before this function returns, which is why the delete callbacks can
    // capture their query by reference.
    comando(*d);
}

// A tab's grid with its list buttons on the right.
ListaDependente* Lista(ui::TabSheet* folha, ui::DBGrid*& grade, const QString& nome, db::DataSource* ds, db::Query& q,
                       const QString& sufixo, const QList<ui::GridColumn>& colunas)
{
    // The layout is built on the sheet itself, so each sheet can be passed here once.
    auto* h = new QHBoxLayout(folha);
    // grade is a reference to the form's member pointer, so the member is set before the list
    // below is built around the same grid.
    grade = new ui::DBGrid(folha);
    grade->setObjectName(nome);
    grade->SetDataSource(ds);
    // Cells can't be typed into; changes to a row go through the record dialog, where the exit
    // handlers and checks are attached.
    grade->SetReadOnly(true);
    grade->SetColumns(colunas);
    // The stretch factor of 1 gives the spare width to the grid, while the button column added
    // later without one keeps its own width.
    h->addWidget(grade, 1);
    // The list has the sheet as parent and lives as long as the tab. The callbacks GravaPai,
    // AbreRegistro and ExcluiRegistro are still unset here and are the caller's to assign.
    auto* lista = new ListaDependente(folha, grade, q, {.sufixo = sufixo, .atalhoExclui = u"Ctrl+Del"_s});
    h->addLayout(lista->botoes());
    return lista;
}

} // namespace

// ---- Armazém ------------------------------------------------------------------------

void TF_Entidade2_Fornecedor::criaArmazem()
{
    TS_Armazem = PageControl1->AddSheet(u"TS_Armazem"_s, u"Armazém"_s);
    // The join adds RAZAO_SOCIAL for the dialog's supplier row. It belongs to FORNECEDOR and is
    // therefore missing from the column list used for writing below.
    Q_Armazem.SQL().SetText(kTag + u" SELECT A.ID_ARMAZEM, A.CODIGO_FORNECEDOR, A.NOME, A.ENDERECO, A.BAIRRO, A.CEP, A.CIDADE,"
                                   " A.ESTADO, A.FONE,\n"
                                   "       A.OBSERVACAO, A.CAPACIDADE_ARMAZENAMENTO, A.UNIDADE_MEDIDA, F.RAZAO_SOCIAL\n"
                                   "  FROM KORVA_MAT.ARMAZEM A\n"
                                   "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR\n"
                                   " WHERE A.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR ORDER BY A.ID_ARMAZEM"_s);
    // Posted rows wait in the query's cache until the updates are applied. The select is a join,
    // so Upd_Armazem supplies the statements that write to the one table.
    Q_Armazem.SetCachedUpdates(true);
    Q_Armazem.SetUpdateObject(&Upd_Armazem);
    // Single source for the insert and update statements. A new stored column has to be added here
    // and in the select above, or its parameter has no field to take a value from.
    const QString colunas = u"ID_ARMAZEM, CODIGO_FORNECEDOR, NOME, ENDERECO, BAIRRO, CEP, CIDADE, ESTADO, FONE, OBSERVACAO,"
                            " CAPACIDADE_ARMAZENAMENTO, UNIDADE_MEDIDA"_s;
    QStringList valores, sets;
    // Splitting at the comma leaves the blank in front of each name, so it is trimmed before use:
    // " NOME" becomes "NOME", which gives the value ":NOME" and the assignment "NOME = :NOME".
    for (QString c : colunas.split(u',')) {
        c = c.trimmed();
        valores << u":"_s + c;
        // The key goes into the insert but not into SET, so an update never changes the identity
        // of a warehouse.
        if (c != u"ID_ARMAZEM"_s) sets << c + u" = :"_s + c;
    }
    // arg() binds tighter than +, so it works on the literal alone and the tag is not searched for
    // place markers. %1 takes the column names and %2 the matching parameters in the same order.
    Upd_Armazem.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_MAT.ARMAZEM (%1)\nVALUES (%2)"_s.arg(colunas, valores.join(u", "_s)));
    // The row is addressed through the OLD_ parameter of the key, separate from the :ID_ARMAZEM
    // parameter that the insert uses.
    Upd_Armazem.ModifySQL().SetText(kTag + u" UPDATE KORVA_MAT.ARMAZEM SET %1\n WHERE ID_ARMAZEM = :OLD_ID_ARMAZEM"_s.arg(sets.join(u", "_s)));
    Upd_Armazem.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_MAT.ARMAZEM WHERE ID_ARMAZEM = :OLD_ID_ARMAZEM"_s);
    // Runs when a new row is started, not when it is saved, so the key and the owning supplier are
    // already in the row while the dialog edits it.
    Q_Armazem.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_ARMAZEM").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_ID_ARMAZEM"_s));
        // The supplier's code is copied from the current row of Q_Papel, so that row must exist
        // before a warehouse is added. GravaPai below hands the list the form's own save for this.
        Campo(q, "CODIGO_FORNECEDOR").SetValue(Valor(Q_Papel, "CODIGO_FORNECEDOR"));
    };
    // Kept out of the column list because Stretch is set after construction. This column takes the
    // width the fixed ones leave over.
    ui::GridColumn observacao{u"OBSERVACAO"_s, u"Observação"_s, 200};
    observacao.Stretch = true;
    Armazens = Lista(TS_Armazem, GridArmazem, u"GridArmazem"_s, &DS_Armazem, Q_Armazem, u"Armazem"_s,
                     {{u"NOME"_s, u"Nome"_s, 160}, {u"ENDERECO"_s, u"Endereço"_s, 180}, {u"BAIRRO"_s, u"Bairro"_s, 110},
                      {u"CIDADE"_s, u"Cidade"_s, 110}, {u"ESTADO"_s, u"UF"_s, 35}, {u"CEP"_s, u"CEP"_s, 80},
                      {u"UNIDADE_MEDIDA"_s, u"Unidade Medida"_s, 60}, {u"CAPACIDADE_ARMAZENAMENTO"_s, u"Capacidade"_s, 90},
                      observacao});
    Armazens->GravaPai = [this] { return SalvaAntes(); };
    // novo tells the two commands apart: true starts a new row in Q_Armazem, false edits the row
    // the grid stands on. The dialog's FormShow and exit handlers then work on that same row.
    Armazens->AbreRegistro = [this](bool novo) {
        AbreDetalhe<TF_Entidade2_FornecedorArmazemDetalhe>(*this, [this, novo](TF_Entidade2_FornecedorArmazemDetalhe& d) {
            if (novo) d.NovoRegistro(Q_Armazem);
            else d.AlteraRegistro(Q_Armazem);
        });
    };
    Armazens->ExcluiRegistro = [this](db::Query& q) {
        AbreDetalhe<TF_Entidade2_FornecedorArmazemDetalhe>(*this, [this, &q](TF_Entidade2_FornecedorArmazemDetalhe& d) {
            // The supplier is saved first. When SalvaAntes returns false the warehouse stays, and
            // the dialog, already created for the command, is simply released.
            if (SalvaAntes()) d.ExcluiRegistro(q);
        });
    };
}

// Lays out the warehouse fields from a declarative list bound to the form's data source, then adds
// by hand what the list doesn't express: the locked supplier code, the number format and the two
// "+" buttons that open other registers.
TF_Entidade2_FornecedorArmazemDetalhe::TF_Entidade2_FornecedorArmazemDetalhe(TF_Entidade2_Fornecedor& fornecedor)
    : TF_DetailGrid2(&fornecedor), f_(fornecedor)
{
    setObjectName(u"F_Entidade2_FornecedorArmazemDetalhe"_s);
    SetCaption(u"Armazém Detalhe"_s);
    F_Entidade2_FornecedorArmazemDetalhe = this;
    auto* ds = &fornecedor.DS_Armazem;
    // C++ requires designated initialisers to follow the declaration order of the structure, for
    // CampoTela and for its nested codigo part alike. Insert a new attribute at its proper place,
    // or this won't compile. The nome given here is the key for the later lookups by name.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código Fornecedor"_s, .campo = u"CODIGO_FORNECEDOR"_s, .tipo = TipoCampo::Codigo, .nome = u"edtFornecedor"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA_MAT.FORNECEDOR"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s}},
        {.rotulo = u"Nome Armazém"_s, .campo = u"NOME"_s, .nome = u"edtNome"_s, .tamanho = 100, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Endereço"_s, .campo = u"ENDERECO"_s, .nome = u"edtEndereco"_s, .tamanho = 150, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Bairro"_s, .campo = u"BAIRRO"_s, .nome = u"edtBairro"_s, .tamanho = 100, .caixa = Caixa::Maiusculas},
        {.rotulo = u"CEP"_s, .campo = u"CEP"_s, .tipo = TipoCampo::Codigo, .nome = u"edtCep"_s, .largura = 90, .tamanho = 10,
         .codigo = {.pesquisar = [] {
                        // Uses the same inner join to the city as CepExit. A postal code whose
                        // city row is missing is therefore not offered here and is not found on
                        // exit either.
                        return PesquisaCodigo2(u"SELECT C.CEP \"CEP\", C.LOGRADOURO \"Logradouro\", CI.DESCRICAO \"Cidade\","
                                               " CI.UF \"Estado\"\n  FROM KORVA_FIN.CEP C\n"
                                               "  JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE"_s,
                                               1, 3, Operador::Contendo);
                    },
                    .aoSair = [this](CampoCodificado&) { CepExit(); }}},
        {.rotulo = u"Cidade"_s, .campo = u"CIDADE"_s, .tipo = TipoCampo::Exibe, .nome = u"lblCidade"_s, .largura = 200},
        {.rotulo = u"UF"_s, .campo = u"ESTADO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblUf"_s, .largura = 40, .mesmaLinha = true},
        {.rotulo = u"Fone"_s, .campo = u"FONE"_s, .nome = u"edtFone"_s, .largura = 140, .tamanho = 20},
        {.rotulo = u"Unidade Medida"_s, .campo = u"UNIDADE_MEDIDA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtUnidade"_s,
         .largura = 70, .tamanho = 6, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Código\" FROM KORVA_MAT.UNIDADE_MEDIDA"
                                " ORDER BY DESCRICAO"_s,
                    .porPalavra = false, .aoSair = [this](CampoCodificado&) { UnidadeExit(); }}},
        {.rotulo = u"Capacidade de Armazenamento"_s, .campo = u"CAPACIDADE_ARMAZENAMENTO"_s, .tipo = TipoCampo::Valor,
         .nome = u"edtCapacidade"_s, .largura = 140},
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"mmObservacao"_s, .tamanho = 1000},
    });
    // The client area may have its layout already: the rows go into it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    // The stretch takes up the spare height, so the rows stay together at the top when the window
    // grows.
    ClientLayout()->addStretch(1);
    // The supplier code is shown but locked: OnNewRecord has set it from the open supplier, and a
    // warehouse must not be moved to another one from here.
    if (CampoCodificado* c = Campos->codificado(u"edtFornecedor"_s)) {
        c->Edit->setEnabled(false);
        c->Botao->setEnabled(false);
    }
    // Capacities are shown with three decimals and grouped thousands, so 1500 appears as 1,500.000
    // with the separators in use. This sets the display, not the stored value.
    Campos->get<ui::DBCurrencyEdit>("edtCapacidade")->DisplayFormat = u"#,##0.000"_s;
    B_CadastraCep = Botao(Client(), u"B_CadastraCep"_s, u"+"_s);
    B_CadastraCep->setToolTip(u"Cadastrar Cep"_s);
    // The button is placed by the name of its field, so renaming edtCep in the list above means
    // changing it here too.
    Campos->insereApos(u"edtCep"_s, B_CadastraCep);
    connect(B_CadastraCep, &QAbstractButton::clicked, this, [this] {
        // The click copies nothing back into the warehouse. A postal code registered here reaches
        // the address columns when the CEP field is next left and CepExit runs.
        auto* cep = ui::Form::Create<integration::TF_CEP>(this);
        ui::FreeAtExit libera(cep);
        cep->ShowModal();
    });
    B_CadastraUnidade = Botao(Client(), u"B_CadastraUnidade"_s, u"+"_s);
    B_CadastraUnidade->setToolTip(u"Cadastro de Unidades de Medida"_s);
    Campos->insereApos(u"edtUnidade"_s, B_CadastraUnidade);
    connect(B_CadastraUnidade, &QAbstractButton::clicked, this, [this] {
        // Focus goes to the unit field before the other window opens, so the user is on the field
        // whose exit handler looks up the code, and not on the button.
        Campos->controle(u"edtUnidade"_s)->setFocus();
        // Created without a parent, so the guard on the next line alone is responsible for
        // releasing it.
        auto* u = ui::Form::Create<materials::TF_Unidade_Medida>(nullptr);
        ui::FreeAtExit libera(u);
        u->ShowModal();
    });
    // The name comes first because the supplier code above it is disabled and can't take the
    // focus.
    FirstTabField = Campos->controle(u"edtNome"_s);
    resize(620, 480);
}

TF_Entidade2_FornecedorArmazemDetalhe::~TF_Entidade2_FornecedorArmazemDetalhe()
{
    // The pointer is cleared only if it still names this object. If another dialog of the class
    // was created meanwhile, its registration stays intact.
    if (F_Entidade2_FornecedorArmazemDetalhe == this) F_Entidade2_FornecedorArmazemDetalhe = nullptr;
}

// Completes the row with the supplier's name before the supplier field is refreshed. A new row has
// not been through the join of the list query, so RAZAO_SOCIAL would otherwise be missing from it.
void TF_Entidade2_FornecedorArmazemDetalhe::FormShow()
{
    TF_DetailGrid2::FormShow();
    db::Query& q = f_.Q_Armazem;
    // The name can only be written while the row is in insert or edit state, so a row that is
    // merely shown keeps what the query loaded.
    if (Editando(q))
        Campo(q, "RAZAO_SOCIAL").SetValue(RetornaCampo(u"KORVA_MAT.FORNECEDOR"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_FORNECEDOR"_s, {},
                                                       Valor(q, "CODIGO_FORNECEDOR")));
    // Comes after the name was set, so that the coded field redraws from the finished row.
    if (CampoCodificado* c = Campos->codificado(u"edtFornecedor"_s)) c->Atualiza();
}

// Fills street, city and state from the postal code when its field is left. An unknown code clears
// all three, including a street typed by hand, so the address never keeps parts of the previous
// code.
void TF_Entidade2_FornecedorArmazemDetalhe::CepExit()
{
    db::Query& a = f_.Q_Armazem;
    // Leaving the field while the row is only being viewed must not try to write to it.
    if (!Editando(a)) return;
    db::Query q;
    q.SQL().SetText(u"SELECT C.LOGRADOURO, CI.DESCRICAO, CI.UF FROM KORVA_FIN.CEP C\n"
                    "  JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE WHERE C.CEP = :CEP"_s);
    // Blanks around the typed code are dropped for the lookup only; the CEP column itself keeps
    // what was entered.
    q.ParamByName(u"CEP"_s).SetAsString(Campo(a, "CEP").AsString().trimmed());
    q.Open();
    // The district is the user's: a postal code names the street, city and state only.
    Campo(a, "CIDADE").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "DESCRICAO"));
    // An empty QVariant writes null, not an empty text. The same pattern serves the city above and
    // the state below.
    Campo(a, "ENDERECO").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "LOGRADOURO"));
    Campo(a, "ESTADO").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "UF"));
}

// Looks the unit up by its own code: the wanted column and the key column are both
// CODIGO_UNIDADE_MEDIDA. The row so takes the lookup's answer in place of the typed text.
void TF_Entidade2_FornecedorArmazemDetalhe::UnidadeExit()
{
    db::Query& a = f_.Q_Armazem;
    // A blank unit is left alone, as the field may stay empty here.
    if (!Editando(a) || Vazio(Valor(a, "UNIDADE_MEDIDA"))) return;
    Campo(a, "UNIDADE_MEDIDA").SetValue(RetornaCampo(u"KORVA_MAT.UNIDADE_MEDIDA"_s, u"CODIGO_UNIDADE_MEDIDA"_s,
                                                     u"CODIGO_UNIDADE_MEDIDA"_s, {}, Valor(a, "UNIDADE_MEDIDA")));
}

// ---- Contas Bancárias ---------------------------------------------------------------

void TF_Entidade2_Fornecedor::criaContasBancarias()
{
    // The select that follows shows more than it stores. The beneficiary is kept as
    // ID_ENTIDADE_FAVORECIDO, and CODIGO_FORNECEDOR is derived from it on loading as the lowest
    // supplier code of that entity: with suppliers 10 and 25 on one entity, the list shows 10.
    TS_ContasBancarias = PageControl1->AddSheet(u"TS_ContasBancarias"_s, u"Contas Bancárias"_s);
    // An account whose bank is not registered stays listed (and can be deleted).
    Q_ContasBancarias.SQL().SetText(
        kTag + u" SELECT C.ID_CONTA_CORRENTE_ENTIDADE, C.ID_ENTIDADE, C.CODIGO_BANCO, B.NOME NOME_BANCO, C.AGENCIA,"
               " C.DIGITO_AGENCIA, C.CONTA,\n"
               "       C.DIGITO_CONTA, C.TIPO_CONTA, C.ATIVA, C.NOME, C.BENEFICIARIO_TERCEIRO, C.ID_ENTIDADE_FAVORECIDO,\n"
               "       C.CNPJ_CPF_FAVORECIDO, C.TIPO_PESSOA_FAVORECIDO,\n"
               "       CASE WHEN C.ATIVA = 1 THEN 'Sim' ELSE 'Não' END DESCRICAO_ATIVA,\n"
               "       CASE WHEN C.TIPO_CONTA = 1 THEN 'Corrente' ELSE 'Poupança' END DESCRICAO_TIPO_CONTA,\n"
               "       F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_FAVORECIDO\n"
               "  FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
               "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
               "  LEFT JOIN LATERAL (SELECT FO.CODIGO_FORNECEDOR, FO.RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR FO\n"
               "                      WHERE FO.ID_ENTIDADE = C.ID_ENTIDADE_FAVORECIDO ORDER BY FO.CODIGO_FORNECEDOR LIMIT 1) F ON TRUE\n"
               " WHERE C.ID_ENTIDADE = :ID_ENTIDADE\n"
               " ORDER BY C.ATIVA DESC, C.ID_CONTA_CORRENTE_ENTIDADE DESC"_s);
    // As on the warehouse tab, rows are collected in the cache and written by the statements of
    // the update object, since the select joins other tables.
    Q_ContasBancarias.SetCachedUpdates(true);
    Q_ContasBancarias.SetUpdateObject(&Upd_ContasBancarias);
    // Stored columns only. NOME_BANCO, the two DESCRICAO columns, CODIGO_FORNECEDOR and
    // RAZAO_FAVORECIDO are read or computed for display, so the code has to keep them in step
    // itself after an edit.
    const QString colunas = u"ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CONTA, DIGITO_CONTA,"
                            " TIPO_CONTA, ATIVA, NOME, BENEFICIARIO_TERCEIRO, ID_ENTIDADE_FAVORECIDO, CNPJ_CPF_FAVORECIDO,"
                            " TIPO_PESSOA_FAVORECIDO"_s;
    QStringList valores, sets;
    for (QString c : colunas.split(u',')) {
        c = c.trimmed();
        valores << u":"_s + c;
        // Here the key is part of SET as well. It receives its own value, and the WHERE clause
        // finds the row through the OLD_ parameter.
        sets << c + u" = :"_s + c;
    }
    Upd_ContasBancarias.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_FIN.CONTA_CORRENTE_ENTIDADE (%1)\nVALUES (%2)"_s.arg(colunas, valores.join(u", "_s)));
    Upd_ContasBancarias.ModifySQL().SetText(kTag + u" UPDATE KORVA_FIN.CONTA_CORRENTE_ENTIDADE SET %1\n"
                                                   " WHERE ID_CONTA_CORRENTE_ENTIDADE = :OLD_ID_CONTA_CORRENTE_ENTIDADE"_s.arg(
                                                       sets.join(u", "_s)));
    Upd_ContasBancarias.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE"
                                                   " WHERE ID_CONTA_CORRENTE_ENTIDADE = :OLD_ID_CONTA_CORRENTE_ENTIDADE"_s);
    // A new account starts as the supplier's own: active, a current account, not a third party's,
    // with the holder's name and document already filled in. The user changes this only for a
    // different holder.
    Q_ContasBancarias.OnNewRecord = [this](db::DataSet& q) {
        // The document and the person type live on the entity, which the parent form holds. The
        // supplier's name and entity id come from Q_Papel.
        TF_Entidade2_Detalhe& hub = Hub();
        Campo(q, "ID_CONTA_CORRENTE_ENTIDADE").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CONTA_CORRENTE_ENTIDADE"_s));
        Campo(q, "ID_ENTIDADE").SetValue(Valor(Q_Papel, "ID_ENTIDADE"));
        Campo(q, "NOME").SetValue(Valor(Q_Papel, "RAZAO_SOCIAL"));
        Campo(q, "ATIVA").SetAsInteger(1);
        // 1 is a current account and 2 a savings account, as in the dialog's rgTipo choices.
        Campo(q, "TIPO_CONTA").SetAsInteger(1);
        Campo(q, "CNPJ_CPF_FAVORECIDO").SetValue(Valor(hub.qryEntidade, "CPF_CNPJ"));
        Campo(q, "TIPO_PESSOA_FAVORECIDO").SetValue(Valor(hub.qryEntidade, "TIPO_ENTIDADE"));
        Campo(q, "BENEFICIARIO_TERCEIRO").SetAsInteger(0);
    };
    // Attached to the query and not to a button, so the check runs for each post of a row however
    // it was started. An Abort thrown in it stops the post.
    Q_ContasBancarias.BeforePost = [this](db::DataSet&) { validaContaBancaria(); };
    // The column headed "Favorecido" shows NOME, the stored holder name, and not the joined
    // RAZAO_FAVORECIDO. It is filled for the supplier's own accounts too.
    ui::GridColumn favorecido{u"NOME"_s, u"Favorecido"_s, 200};
    favorecido.Stretch = true;
    ContasBancarias = Lista(TS_ContasBancarias, GridContasBancarias, u"GridContasBancarias"_s, &DS_ContasBancarias,
                            Q_ContasBancarias, u"ContasBancarias"_s,
                            {{u"CODIGO_BANCO"_s, u"Banco"_s, 50}, {u"NOME_BANCO"_s, u"Descrição"_s, 160},
                             {u"AGENCIA"_s, u"Agência"_s, 70}, {u"DIGITO_AGENCIA"_s, u"DV"_s, 35}, {u"CONTA"_s, u"Conta"_s, 100},
                             {u"DIGITO_CONTA"_s, u"DV"_s, 35}, {u"DESCRICAO_TIPO_CONTA"_s, u"Tipo"_s, 80},
                             {u"DESCRICAO_ATIVA"_s, u"Ativa"_s, 50}, favorecido});
    // Inactive accounts in italics, greyed.
    GridContasBancarias->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& c) {
        // The row number passed in is ignored: the colours follow the ATIVA value of the query's
        // current record.
        if (Campo(Q_ContasBancarias, "ATIVA").AsInteger() == 1) {
            c.Text = Qt::black;
            c.Background = Qt::white;
            return;
        }
        c.Italic = true;
        // The colours come from the form's palette and so follow the active theme, while active
        // rows above are fixed to black on white.
        c.Text = palette().color(QPalette::Window);
        c.Background = palette().color(QPalette::Shadow);
    };
    ContasBancarias->GravaPai = [this] { return SalvaAntes(); };
    ContasBancarias->AbreRegistro = [this](bool novo) {
        AbreDetalhe<TF_Entidade2_Fornecedor_ContasBancarias>(*this, [this, novo](TF_Entidade2_Fornecedor_ContasBancarias& d) {
            if (novo) d.NovoRegistro(Q_ContasBancarias);
            else d.AlteraRegistro(Q_ContasBancarias);
        });
    };
    ContasBancarias->ExcluiRegistro = [this](db::Query& q) {
        AbreDetalhe<TF_Entidade2_Fornecedor_ContasBancarias>(*this, [this, &q](TF_Entidade2_Fornecedor_ContasBancarias& d) {
            // The supplier is saved first, and a refusal ends the command before the pending rows
            // or the account are touched.
            if (!SalvaAntes()) return;
            // Changes still waiting in the cache are applied ahead of the delete, so the deletion
            // starts from a list without older pending work.
            AplicaPendentes(q);
            d.ExcluiRegistro(q, true);
        });
    };
}

// Loads the accounts of the entity held by the parent form. The query is closed first because the
// parameter takes effect with a new open. The filter is the entity and not the supplier code,
// unlike the warehouse list.
void TF_Entidade2_Fornecedor::AbreContasBancarias()
{
    Q_ContasBancarias.Close();
    Q_ContasBancarias.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(Hub().qryEntidade, "ID_ENTIDADE").AsInteger());
    Q_ContasBancarias.Open();
}

// Called from BeforePost. It first brings the two display texts in line with their codes, then
// refuses a duplicate beneficiary and a third-party account without one. A refusal shows its
// message and throws platform::Abort, which leaves the row unposted.
void TF_Entidade2_Fornecedor::validaContaBancaria()
{
    auto& q = Q_ContasBancarias;
    // The CASE expressions of the select are evaluated on loading only, so the same rule is
    // applied here for the grid. Any value of ATIVA other than 1 reads "Não".
    Campo(q, "DESCRICAO_ATIVA").SetAsString(Campo(q, "ATIVA").AsInteger() == 1 ? u"Sim"_s : u"Não"_s);
    Campo(q, "DESCRICAO_TIPO_CONTA").SetAsString(Campo(q, "TIPO_CONTA").AsInteger() != 1 ? u"Poupança"_s : u"Corrente"_s);
    // The lambda never returns normally, so the code after a call can rely on its condition having
    // been met.
    auto recusa = [](const QString& m) {
        ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK);
        throw platform::Abort();
    };
    const db::Field& favorecido = Campo(q, "ID_ENTIDADE_FAVORECIDO");
    // The duplicate check runs for a new row or a changed beneficiary. An existing account can so
    // be edited in its other fields without being measured against the rest again.
    if (!favorecido.IsNull() && (q.State() == db::DataSetState::Insert || favorecido.Value() != favorecido.OldValue())) {
        db::Query r;
        // The row's own id is excluded so that it can't collide with itself. If account 12 already
        // pays entity 40, a new account 13 for entity 40 is refused, while posting 12 again is
        // not. One hit is enough, hence LIMIT 1.
        r.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE WHERE ID_ENTIDADE = :ID_ENTIDADE\n"
                               "   AND ID_ENTIDADE_FAVORECIDO = :FAVORECIDO AND ID_CONTA_CORRENTE_ENTIDADE <> :ID LIMIT 1"_s);
        r.ParamByName(u"ID_ENTIDADE"_s).SetAsFloat(Campo(q, "ID_ENTIDADE").AsFloat());
        r.ParamByName(u"FAVORECIDO"_s).SetAsFloat(favorecido.AsFloat());
        r.ParamByName(u"ID"_s).SetAsFloat(Campo(q, "ID_CONTA_CORRENTE_ENTIDADE").AsFloat());
        r.Open();
        if (!r.IsEmpty()) recusa(u"Atenção! Favorecido já cadastrado para essa Entidade."_s);
    }
    // A code of 0 counts as no beneficiary, the same reading as in FavorecidoExit. Without the
    // tick the beneficiary may stay empty.
    if (Campo(q, "BENEFICIARIO_TERCEIRO").AsInteger() == 1 && Campo(q, "CODIGO_FORNECEDOR").AsInteger() == 0)
        recusa(u"Atenção! É Necessário informar o Favorecido!"_s);
}

// Lays out the account fields and links those that depend on each other: the tick decides who may
// be edited, the person type decides the document mask, and the bank code brings its name.
TF_Entidade2_Fornecedor_ContasBancarias::TF_Entidade2_Fornecedor_ContasBancarias(TF_Entidade2_Fornecedor& fornecedor)
    : TF_DetailGrid5(&fornecedor), f_(fornecedor)
{
    setObjectName(u"F_Entidade2_Fornecedor_ContasBancarias"_s);
    SetCaption(u"Contas Bancárias"_s);
    F_Entidade2_Fornecedor_ContasBancarias = this;
    auto* ds = &fornecedor.DS_ContasBancarias;
    // The order of the entries is also the order on screen; .mesmaLinha puts a field beside the
    // one before it, as with each check digit. The CNPJ mask given here is just the starting
    // value, as FormShow picks the mask for the row.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Terceiro(Favorecido)"_s, .campo = u"BENEFICIARIO_TERCEIRO"_s, .tipo = TipoCampo::Marca, .nome = u"cbTerceiro"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Favorecido"_s, .campo = u"CODIGO_FORNECEDOR"_s, .tipo = TipoCampo::Codigo, .nome = u"edtFavorecido"_s,
         .largura = 80,
         .codigo = {.pesquisar = [] {
                        // Offers suppliers with SITUACAO 'A', the same condition FavorecidoExit
                        // applies to a typed code. Both must change together, or a code could be
                        // picked and then refused.
                        return PesquisaCodigo5(u"SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\""
                                               " FROM KORVA_MAT.FORNECEDOR WHERE SITUACAO = 'A' ORDER BY CODIGO_FORNECEDOR"_s,
                                               1, 2, Operador::Iniciado);
                    },
                    .aoSair = [this](CampoCodificado& c) { FavorecidoExit(c); }}},
        {.rotulo = u"Razão"_s, .campo = u"NOME"_s, .nome = u"edtRazao"_s, .tamanho = 150},
        {.rotulo = u"Tipo Favorecido"_s, .campo = u"TIPO_PESSOA_FAVORECIDO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoFavorecido"_s,
         .itens = {u"Pessoa Jurídica"_s, u"Pessoa Física"_s}, .valores = {u"J"_s, u"F"_s}, .colunas = 2},
        {.rotulo = u"CNPJ"_s, .campo = u"CNPJ_CPF_FAVORECIDO"_s, .nome = u"edtDocumento"_s, .largura = 170,
         .mascara = ParametroSistema(u"MASCARA_CNPJ"_s).toString(), .mesmaLinha = true},
        {.rotulo = u"Banco"_s, .campo = u"CODIGO_BANCO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtBanco"_s, .largura = 60, .tamanho = 3,
         .codigo = {.tabela = u"KORVA_FIN.BANCO"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_BANCO"_s,
                    .pesquisar = [] {
                        // Lists all banks with no filter, ordered by code.
                        return PesquisaCodigo5(u"SELECT CODIGO_BANCO \"Código\", NOME \"Descrição\" FROM KORVA_FIN.BANCO"
                                               " ORDER BY CODIGO_BANCO"_s,
                                               1, 2, Operador::Iniciado);
                    }}},
        {.rotulo = u"Agência"_s, .campo = u"AGENCIA"_s, .nome = u"edtAgencia"_s, .largura = 90, .tamanho = 10},
        {.rotulo = u"Dígito"_s, .campo = u"DIGITO_AGENCIA"_s, .nome = u"edtDigitoAgencia"_s, .largura = 40, .tamanho = 10,
         .mesmaLinha = true},
        {.rotulo = u"Conta"_s, .campo = u"CONTA"_s, .nome = u"edtConta"_s, .largura = 120, .tamanho = 20},
        {.rotulo = u"Dígito"_s, .campo = u"DIGITO_CONTA"_s, .nome = u"edtDigitoConta"_s, .largura = 40, .tamanho = 10,
         .mesmaLinha = true},
        {.rotulo = u"Ativa"_s, .campo = u"ATIVA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgAtiva"_s, .itens = {u"Sim"_s, u"Não"_s},
         .valores = {u"1"_s, u"0"_s}, .colunas = 2},
        {.rotulo = u"Tipo"_s, .campo = u"TIPO_CONTA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipo"_s, .mesmaLinha = true,
         .itens = {u"Conta Corrente"_s, u"Conta Poupança"_s}, .valores = {u"1"_s, u"2"_s}, .colunas = 2},
    });
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // When the bank code is found, its name is copied into the row. NOME_BANCO comes from a join,
    // so without this the grid would show the previous name until the list is loaded again.
    if (CampoCodificado* b = Campos->codificado(u"edtBanco"_s))
        b->AoEncontrar = [this](CampoCodificado&) {
            Campo(f_.Q_ContasBancarias, "NOME_BANCO").SetValue(RetornaCampo(u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s, {},
                                                                             Valor(f_.Q_ContasBancarias, "CODIGO_BANCO")));
        };
    // Clicking the tick switches the fields between own and third-party account at once, not only
    // when the record is saved.
    Campos->get<ui::DBCheckBox>("cbTerceiro")->OnClick = [this](QObject*) { EstadoFavorecido(); };
    Campos->get<ui::DBRadioGroup>("rgTipoFavorecido")->OnClick = [this](QObject*) { MascaraDocumento(); };
    FirstTabField = Campos->controle(u"cbTerceiro"_s);
    resize(620, 400);
}

TF_Entidade2_Fornecedor_ContasBancarias::~TF_Entidade2_Fornecedor_ContasBancarias()
{
    if (F_Entidade2_Fornecedor_ContasBancarias == this) F_Entidade2_Fornecedor_ContasBancarias = nullptr;
}

// Both states depend on the row being shown, so they are set after the base class has done its
// part. The click handlers don't cover this, since opening a record is no click.
void TF_Entidade2_Fornecedor_ContasBancarias::FormShow()
{
    TF_DetailGrid5::FormShow();
    MascaraDocumento();
    EstadoFavorecido();
}

// Puts label and input mask in line with the person type. It runs on show, on a click in the type
// choice and after a beneficiary has been loaded, which are the moments the type can change.
void TF_Entidade2_Fornecedor_ContasBancarias::MascaraDocumento()
{
    // Everything but "F" is treated as a legal person, a row with no type included, so the field
    // falls back to the CNPJ mask.
    const bool juridica = Campo(f_.Q_ContasBancarias, "TIPO_PESSOA_FAVORECIDO").AsString() != u"F"_s;
    if (auto* r = Campos->rotulo(u"edtDocumento"_s)) r->setText(juridica ? u"CNPJ"_s : u"CPF"_s);
    Campos->get<ui::DBMaskEdit>("edtDocumento")
        ->SetEditMask(ParametroSistema(juridica ? u"MASCARA_CNPJ"_s : u"MASCARA_CPF"_s).toString());
}

// Switches the dialog between the supplier's own account and a third party's. Without the tick the
// beneficiary link is removed and the holder can be typed; with it the holder fields are locked
// and the code field opens.
void TF_Entidade2_Fornecedor_ContasBancarias::EstadoFavorecido()
{
    db::Query& q = f_.Q_ContasBancarias;
    // The state of the box on screen decides, not the BENEFICIARIO_TERCEIRO value in the row.
    const bool terceiro = Campos->get<ui::DBCheckBox>("cbTerceiro")->isChecked();
    // Clearing needs a row in edit or insert state. When a record is only displayed, just the
    // controls are adjusted. The holder's name and document are kept, as they may be typed from
    // now on.
    if (!terceiro && Editando(q)) {
        for (const char* c : {"ID_ENTIDADE_FAVORECIDO", "RAZAO_FAVORECIDO", "CODIGO_FORNECEDOR"})
            if (!Campo(q, c).IsNull()) Campo(q, c).Clear();
    }
    // Ticked, the holder is the beneficiary's: its name and document come with its code.
    for (const char* n : {"edtRazao", "edtDocumento"}) {
        // Both names must refer to controls derived from ui::DBEdit, because the result of the
        // cast is used directly.
        auto* e = qobject_cast<ui::DBEdit*>(Campos->controle(QString::fromLatin1(n)));
        e->SetReadOnly(terceiro);
        // The button colour marks the field as locked, the base colour as open for input, both
        // taken from the current palette.
        ui::SetColor(e, palette().color(terceiro ? QPalette::Button : QPalette::Base));
    }
    Campos->controle(u"rgTipoFavorecido"_s)->setEnabled(!terceiro);
    if (CampoCodificado* c = Campos->codificado(u"edtFavorecido"_s)) {
        c->Edit->setEnabled(terceiro);
        c->Botao->setEnabled(terceiro);
        // Refreshed last, so the description follows the code that may just have been cleared.
        c->Atualiza();
    }
}

// Turns the typed supplier code into a complete beneficiary. There are three outcomes: no code
// drops the link, an unknown or inactive one empties the beneficiary and bank fields and aborts,
// and a valid one overwrites holder and bank data from its supplier row.
void TF_Entidade2_Fornecedor_ContasBancarias::FavorecidoExit(CampoCodificado& c)
{
    db::Query& q = f_.Q_ContasBancarias;
    if (!Editando(q)) return;
    // Fields that are already null are skipped, so a row isn't marked as changed for nothing.
    auto limpa = [&](std::initializer_list<const char*> campos) {
        for (const char* n : campos)
            if (!Campo(q, n).IsNull()) Campo(q, n).Clear();
    };
    const qint64 codigo = Campo(q, "CODIGO_FORNECEDOR").AsInteger();
    // Only the link is dropped here. Holder name, document and bank data stay in the row for the
    // user to keep or change.
    if (codigo == 0) {
        limpa({"CODIGO_FORNECEDOR", "ID_ENTIDADE_FAVORECIDO", "RAZAO_FAVORECIDO"});
        c.Atualiza();
        return;
    }
    db::Query f;
    f.SQL().SetText(u"SELECT ID_ENTIDADE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA,\n"
                    "       CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_CORRENTE\n"
                    "  FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO AND SITUACAO = 'A'"_s);
    f.ParamByName(u"CODIGO"_s).SetAsFloat(double(codigo));
    f.Open();
    if (f.IsEmpty()) {
        limpa({"CODIGO_FORNECEDOR", "ID_ENTIDADE_FAVORECIDO", "RAZAO_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO", "CODIGO_BANCO", "AGENCIA",
               "CONTA", "DIGITO_AGENCIA", "DIGITO_CONTA"});
        // The field is redrawn before the message appears, so the refused code is already gone
        // from the screen while the user reads it.
        c.Atualiza();
        ui::Dialogs::MessageDlg(u"Favorecido inválido, ou não ativo no Sistema!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        // The Abort keeps the exit from counting as done, with the message already shown.
        throw platform::Abort();
    }
    // The beneficiary's account defaults to the bank data of its own supplier row.
    Campo(q, "ID_ENTIDADE_FAVORECIDO").SetValue(Valor(f, "ID_ENTIDADE"));
    // From here on values are replaced without asking, bank, agency and account included. Leaving
    // the field again with a valid code thus discards bank details corrected by hand.
    Campo(q, "RAZAO_FAVORECIDO").SetValue(Valor(f, "RAZAO_SOCIAL"));
    Campo(q, "NOME").SetValue(Valor(f, "RAZAO_SOCIAL"));
    Campo(q, "CNPJ_CPF_FAVORECIDO").SetValue(Valor(f, "CGC"));
    Campo(q, "TIPO_PESSOA_FAVORECIDO").SetValue(Valor(f, "TIPO_PESSOA"));
    Campo(q, "CODIGO_BANCO").SetValue(Valor(f, "CODIGO_BANCO"));
    Campo(q, "AGENCIA").SetValue(Valor(f, "CODIGO_AGENCIA"));
    Campo(q, "CONTA").SetValue(Valor(f, "CONTA_CORRENTE_FORNECEDOR"));
    Campo(q, "DIGITO_AGENCIA").SetValue(Valor(f, "DIGITO_AGENCIA"));
    Campo(q, "DIGITO_CONTA").SetValue(Valor(f, "DIGITO_CONTA_CORRENTE"));
    // The bank name is looked up from the code just copied, because the supplier query doesn't
    // deliver it.
    Campo(q, "NOME_BANCO").SetValue(RetornaCampo(u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s, {}, Valor(q, "CODIGO_BANCO")));
    c.Atualiza();
    // The bank code was set from the program, so its description has to be refreshed explicitly.
    if (CampoCodificado* b = Campos->codificado(u"edtBanco"_s)) b->Atualiza();
    // The person type may have changed with the beneficiary: going from "J" to "F" turns the label
    // to CPF and swaps the mask.
    MascaraDocumento();
}

} // namespace korva::partners
