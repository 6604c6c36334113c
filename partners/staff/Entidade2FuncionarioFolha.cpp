// The employee form's payroll tab, pictures and attached files.
#include "partners/staff/Entidade2Funcionario.h"

#include "framework/Campos.h"
#include "framework/Globais.h"
#include "framework/PainelFotos.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/staff/Entidade2FuncionarioInterno.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/staff/RegrasFuncionario.h"
#include "platform/core/Error.h"
#include "platform/docs/Documentos.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
namespace staff = partners::staff;
using funcionario::Confirma;
using funcionario::Executa;
using funcionario::Tag;

namespace {

// A look-up of the payroll tables: description first, code second, by word.
CampoTela pesquisa(const QString& rotulo, const QString& campo, const QString& nome, const QString& tabela, const QString& chave,
                   const QString& descricao = u"DESCRICAO"_s, const QString& titulo = u"Descrição"_s)
{
    // The multi-argument arg() fills the four marks in one pass, and %1 is used twice: as the
    // first column and in the LIKE. For Cargo the text becomes SELECT DESCRICAO "Descrição",
    // ID_CARGO "Código" FROM KORVA_RH.CARGO WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch) ORDER
    // BY 1, so the list is sorted by description. The call binds to the literal and not to Tag(),
    // so a percent sign in the tag is left alone.
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = 70,
            .codigo = {.pesquisa = Tag() + u" SELECT %1 \"%2\", %3 \"Código\" FROM %4 WHERE UPPER(%1) LIKE UPPER(:wordsearch)"
                                           " ORDER BY 1"_s.arg(descricao, titulo, chave, tabela),
                       .tabela = tabela, .descricao = descricao, .chave = chave}};
}

// A field that continues the row of the one before (the sub-tab holds two
// look-ups a row, so it fits a 768-pixel screen).
CampoTela aoLado(CampoTela c)
{
    // The field comes in by value, so the flag is set on a private copy and the call can wrap
    // pesquisa() or pesquisaColuna() inside an initializer list.
    c.mesmaLinha = true;
    return c;
}

// The same with the code in another column of the search.
CampoTela pesquisaColuna(const QString& rotulo, const QString& campo, const QString& nome, const QString& tabela,
                         const QString& chave, const QString& sql, bool porPalavra, int coluna)
{
    // Table, key and the default DESCRICAO column still come from pesquisa(); what changes is the
    // search itself.
    CampoTela c = pesquisa(rotulo, campo, nome, tabela, chave);
    // The closure holds its own copies because it runs long after this function has returned.
    // `coluna` counts from 1 and names the column whose value is the result: FPAS selects its code
    // first and passes 1, while Categoria Trabalhador selects description, code and key, and
    // passes 3 so that the key is what gets stored.
    c.codigo.pesquisar = [sql, porPalavra, coluna] { return PesquisaCodigo(Tag() + u" "_s + sql, porPalavra, coluna); };
    return c;
}

// A grid with its buttons at the right.
QVBoxLayout* gradeComBotoes(QWidget* folha, ui::DBGrid*& grade, const QString& nome, db::DataSource* fonte,
                            const QList<ui::GridColumn>& colunas)
{
    // `folha` must not have a layout yet, since this one is installed on it. The grid is handed
    // back through the reference, so the caller's member is set as soon as the call returns, and
    // the returned column is still empty for the caller to add its buttons in order.
    auto* h = new QHBoxLayout(folha);
    grade = new ui::DBGrid(folha);
    grade->setObjectName(nome);
    grade->SetDataSource(fonte);
    grade->SetColumns(colunas);
    // Rows are changed through the buttons and their methods, not by typing in the cells.
    grade->SetReadOnly(true);
    // The stretch of 1 gives the grid the spare width, and the button column keeps its natural
    // size.
    h->addWidget(grade, 1);
    auto* v = new QVBoxLayout;
    h->addLayout(v);
    return v;
}

// What an attached file may be opened as; anything else is offered for saving.
const QStringList kTiposAbertos = {u".pdf"_s, u".txt"_s, u".csv"_s, u".odt"_s, u".ods"_s, u".doc"_s, u".docx"_s,
                                   u".xls"_s, u".xlsx"_s, u".jpg"_s, u".jpeg"_s, u".png"_s, u".bmp"_s, u".gif"_s,
                                   u".tif"_s, u".tiff"_s};

} // namespace

// Builds the sub-tabs, their fields and grids, and the copy box below them. TS_Folha must exist
// already and have no layout. No query is opened here: the SQL texts are set once, and the
// reabre... methods bind the parameters and open them later, so a parameter renamed in a text must
// be renamed in the matching method too. The page handlers at the end refresh a sub-tab when it is
// shown.
void TF_Entidade2_Funcionario::montaFolha()
{
    // The field groups of all the sub-tabs share this one source, so an edit on any of them
    // belongs to the same employee row. The grids have data sources of their own.
    auto* ds = &DS_Papel;
    using T = TipoCampo;
    auto* v = new QVBoxLayout(TS_Folha);
    PageControl3 = new ui::PageControl(TS_Folha);
    PageControl3->setObjectName(u"PageControl3"_s);
    v->addWidget(PageControl3, 1);
    TS_Identificacao = PageControl3->AddSheet(u"TS_Identificacao"_s, u"Identificação"_s);
    TS_Admissao = PageControl3->AddSheet(u"TS_Admissao"_s, u"Admissão"_s);
    TS_Dependentes = PageControl3->AddSheet(u"TS_Dependentes"_s, u"Dependentes"_s);
    TS_Calculo = PageControl3->AddSheet(u"TS_Calculo"_s, u"Cálculo"_s);
    TS_Demissao = PageControl3->AddSheet(u"TS_Demissao"_s, u"Demissão"_s);
    TS_Arquivos = PageControl3->AddSheet(u"TS_Arquivos"_s, u"Arquivos Digitais"_s);

    // Fields appear in the order of this list, and mesmaLinha keeps one on the row of the field
    // before it. Moving an entry therefore also moves the row its followers hang on.
    identificacao_ = std::make_unique<LinhasCampos>(
        PainelDaPagina(TS_Identificacao), ds,
        std::initializer_list<CampoTela>{
            pesquisa(u"Tipo Folha"_s, u"ID_TIPO_FOLHA"_s, u"edtTipoFolha"_s, u"KORVA_RH.TIPO_FOLHA"_s, u"ID_TIPO_FOLHA"_s),
            aoLado(pesquisa(u"Sindicato"_s, u"ID_SINDICATO"_s, u"edtSindicato"_s, u"KORVA_RH.SINDICATO"_s, u"ID_SINDICATO"_s, u"NOME"_s,
                     u"Nome"_s)),
            pesquisa(u"Tipo"_s, u"ID_TIPO_FUNCIONARIO"_s, u"edtTipoFuncionario"_s, u"KORVA_RH.TIPO_FUNCIONARIO"_s,
                     u"ID_TIPO_FUNCIONARIO"_s),
            aoLado(pesquisa(u"Cargo"_s, u"ID_CARGO"_s, u"edtCargo"_s, u"KORVA_RH.CARGO"_s, u"ID_CARGO"_s)),
            {.rotulo = u"Número CBO"_s, .campo = u"NUMERO_CBO"_s, .tipo = T::Exibe, .nome = u"lblCbo"_s, .largura = 90,
             .mesmaLinha = true},
            pesquisa(u"Horário"_s, u"ID_HORARIO_TRABALHO"_s, u"edtHorario"_s, u"KORVA_RH.HORARIO_TRABALHO"_s,
                     u"ID_HORARIO_TRABALHO"_s),
            aoLado(pesquisa(u"Grau Instrução"_s, u"CODIGO_GRAU_INSTRUCAO"_s, u"edtGrauInstrucao"_s, u"KORVA_RH.GRAU_INSTRUCAO"_s,
                     u"CODIGO_GRAU_INSTRUCAO"_s)),
            pesquisa(u"Tipo Pagamento"_s, u"ID_TIPO_PAGAMENTO"_s, u"edtTipoPagamento"_s, u"KORVA_RH.TIPO_PAGAMENTO"_s,
                     u"ID_TIPO_PAGAMENTO"_s),
            aoLado(pesquisa(u"Banco"_s, u"CODIGO_BANCO"_s, u"edtBanco"_s, u"KORVA_FIN.BANCO"_s, u"CODIGO_BANCO"_s, u"NOME"_s, u"Nome"_s)),
            {.rotulo = u"Agência"_s, .campo = u"CODIGO_AGENCIA"_s, .nome = u"edtAgencia"_s, .largura = 70, .tamanho = 10},
            {.rotulo = u"Dígito"_s, .campo = u"DIGITO_AGENCIA"_s, .nome = u"edtDigitoAgencia"_s, .largura = 30, .tamanho = 2,
             .mesmaLinha = true},
            {.rotulo = u"Conta Corrente"_s, .campo = u"CONTA_BANCARIA"_s, .nome = u"edtContaBancaria"_s, .largura = 110,
             .tamanho = 20, .mesmaLinha = true},
            {.rotulo = u"Dígito"_s, .campo = u"DIGITO_CONTA_BANCARIA"_s, .nome = u"edtDigitoConta"_s, .largura = 30, .tamanho = 2,
             .mesmaLinha = true},
            {.rotulo = u"Tipo Conta"_s, .campo = u"TIPO_CONTA"_s, .tipo = T::Opcoes, .nome = u"rgTipoConta"_s,
             .itens = {u"Conta Corrente"_s, u"Conta Poupança"_s, u"Conta Salário"_s}, .valores = {u"C"_s, u"P"_s, u"S"_s},
             .colunas = 3},
            pesquisa(u"Vínculo"_s, u"CODIGO_VINCULO_EMPREGATICIO"_s, u"edtVinculo"_s, u"KORVA_RH.VINCULO_EMPREGATICIO"_s,
                     u"CODIGO_VINCULO_EMPREGATICIO"_s, u"DESCRICAO"_s, u"Nome"_s),
            aoLado(pesquisa(u"Jornada"_s, u"ID_JORNADA_TRABALHO"_s, u"edtJornada"_s, u"KORVA_RH.JORNADA_TRABALHO"_s,
                     u"ID_JORNADA_TRABALHO"_s)),
            pesquisaColuna(u"FPAS"_s, u"CODIGO_FPAS"_s, u"edtFpas"_s, u"KORVA_RH.FPAS"_s, u"CODIGO_FPAS"_s,
                           u"SELECT CODIGO_FPAS \"Código\", DESCRICAO \"Descrição\" FROM KORVA_RH.FPAS ORDER BY 1"_s, false, 1),
            {.rotulo = u"Salário"_s, .campo = u"SALARIO"_s, .tipo = T::Exibe, .nome = u"lblSalario"_s, .largura = 110,
             .mesmaLinha = true},
            pesquisa(u"Plano Saúde"_s, u"ID_PLANO_SAUDE"_s, u"edtPlanoSaude"_s, u"KORVA_RH.PLANO_SAUDE"_s, u"ID_PLANO_SAUDE"_s),
            aoLado(pesquisaColuna(u"Ocorrência SEFIP"_s, u"CODIGO_OCORRENCIA_SEFIP"_s, u"edtSefip"_s, u"KORVA_RH.OCORRENCIA_SEFIP"_s,
                           u"CODIGO_OCORRENCIA_SEFIP"_s,
                           u"SELECT CODIGO_OCORRENCIA_SEFIP \"Código\", DESCRICAO \"Descrição\" FROM KORVA_RH.OCORRENCIA_SEFIP"
                           " WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                           true, 1)),
            pesquisaColuna(u"Categoria Trabalhador"_s, u"ID_CATEGORIA_TRABALHADOR"_s, u"edtCategoria"_s,
                           u"KORVA_RH.CATEGORIA_TRABALHADOR"_s, u"ID_CATEGORIA_TRABALHADOR"_s,
                           u"SELECT DESCRICAO \"Descrição\", CODIGO_CATEGORIA_TRABALHADOR \"Código\", ID_CATEGORIA_TRABALHADOR \"Chave\""
                           " FROM KORVA_RH.CATEGORIA_TRABALHADOR WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                           true, 3),
            aoLado(pesquisa(u"Função"_s, u"CODIGO_FUNCAO"_s, u"edtFuncaoFolha"_s, u"KORVA_RH.FUNCAO"_s, u"CODIGO_FUNCAO"_s)),
            {.rotulo = u"Número Registro"_s, .campo = u"CODIGO_RE"_s, .nome = u"edtCodigoRe"_s, .largura = 90},
            {.rotulo = u"Estagiário"_s, .campo = u"ESTAGIARIO"_s, .tipo = T::Marca, .nome = u"cbEstagiario"_s, .mesmaLinha = true,
             .valores = {u"1"_s, u"0"_s}},
        });
    // NUMERO_CBO is only displayed on this page, so it is filled from the position: when a Cargo
    // is found, its CBO number is read from KORVA_RH.CARGO by the ID_CARGO now in the row and
    // copied into the employee. Outside edit mode the row is left as it is.
    if (auto* c = identificacao_->codificado(u"edtCargo"_s))
        c->AoEncontrar = [this](CampoCodificado&) {
            if (Editando(qryFuncionario))
                Campo(qryFuncionario, "NUMERO_CBO")
                    .SetValue(RetornaCampo(u"KORVA_RH.CARGO"_s, u"NUMERO_CBO"_s, u"ID_CARGO"_s, {}, Valor(qryFuncionario, "ID_CARGO")));
        };

    admissao_ = std::make_unique<LinhasCampos>(
        PainelDaPagina(TS_Admissao), ds,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Caged"_s, .campo = u"ID_CAGED_ADMISSAO"_s, .tipo = T::Codigo, .nome = u"edtCagedAdmissao"_s, .largura = 70,
             .codigo = {.tabela = u"KORVA_RH.CAGED"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_CAGED"_s,
                        // Chosen by its code, stored as its id.
                        .pesquisar = []() -> QVariant {
                            // The list shows CODIGO_CAGED, but the employee's ID_CAGED_ADMISSAO
                            // refers to ID_CAGED, so the value picked from column 1 needs a second
                            // look-up before it can be returned.
                            const QVariant codigo = PesquisaCodigo(Tag() + u" SELECT CODIGO_CAGED \"Código\", DESCRICAO \"Descrição\""
                                                                           " FROM KORVA_RH.CAGED WHERE UPPER(DESCRICAO) LIKE"
                                                                           " UPPER(:wordsearch) ORDER BY 1"_s,
                                                                   true, 1);
                            // A search that ends without a choice gives null, which is passed on
                            // without looking anything up.
                            if (codigo.isNull()) return {};
                            return RetornaCampo(u"KORVA_RH.CAGED"_s, u"ID_CAGED"_s, u"CODIGO_CAGED"_s, {}, codigo);
                        }}},
            {.rotulo = u"Data Admissão"_s, .campo = u"DATA_ADMISSAO"_s, .tipo = T::Data, .nome = u"edtAdmissao"_s},
            {.rotulo = u"Primeiro Período"_s, .campo = u"DIAS_PRIMEIRO_PERIODO"_s, .tipo = T::Lista, .nome = u"cbPrimeiroPeriodo"_s,
             .largura = 70, .itens = {u"30"_s, u"45"_s, u"60"_s, u"90"_s}},
            {.rotulo = u"Início"_s, .campo = u"DATA_INICIO_EXPERIENCIA"_s, .tipo = T::Exibe, .nome = u"lblInicioExperiencia"_s,
             .largura = 90, .mesmaLinha = true},
            {.rotulo = u"Final"_s, .campo = u"DATA_FINAL_EXPERIENCIA"_s, .tipo = T::Exibe, .nome = u"lblFinalExperiencia"_s,
             .largura = 90, .mesmaLinha = true},
            {.rotulo = u"Prorrogação"_s, .campo = u"DIAS_PRORROGACAO"_s, .nome = u"edtProrrogacao"_s, .largura = 70, .direita = true},
            {.rotulo = u"Início"_s, .campo = u"DATA_INICIO_PRORROGACAO"_s, .tipo = T::Exibe, .nome = u"lblInicioProrrogacao"_s,
             .largura = 90, .mesmaLinha = true},
            {.rotulo = u"Final"_s, .campo = u"DATA_FINAL_PRORROGACAO"_s, .tipo = T::Exibe, .nome = u"lblFinalProrrogacao"_s,
             .largura = 90, .mesmaLinha = true},
            {.rotulo = u"Salário Contratual"_s, .campo = u"SALARIO_CONTRATUAL"_s, .tipo = T::Valor, .nome = u"edtSalarioContratual"_s,
             .largura = 110},
            {.rotulo = u"Aprendiz"_s, .campo = u"APRENDIZ"_s, .tipo = T::Marca, .nome = u"cbAprendiz"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Contribuiu Sindical Ano Admissão"_s, .campo = u"CONTRIBUICAO_SINDICAL_ADMISSAO"_s, .tipo = T::Marca,
             .nome = u"cbSindicalAdmissao"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Exame Médico"_s, .campo = u"PERIODICIDADE_EXAME"_s, .tipo = T::Opcoes, .nome = u"rgExame"_s,
             .itens = {u"6 meses"_s, u"12 meses"_s}, .valores = {u"6"_s, u"12"_s}, .colunas = 2},
            {.rotulo = u"Realizado em"_s, .campo = u"DATA_ULTIMO_EXAME"_s, .tipo = T::Data, .nome = u"edtUltimoExame"_s},
        });
    // Entering and leaving the admission date work as a pair: the first remembers the date, the
    // second uses it to tell a real change from a mere pass through the field.
    if (auto* d = admissao_->get<ui::DBDateEdit>("edtAdmissao")) {
        d->OnEnter = [this](QObject*) { admissaoAoEntrar_ = Valor(qryFuncionario, "DATA_ADMISSAO"); };
        d->OnExit = [this](QObject*) {
            if (!Editando(qryFuncionario)) return;
            // The probation dates depend on the admission date, so they are worked out again on
            // each exit in edit mode, even if the date is the same.
            CalculaContrato();
            const QVariant admissao = Valor(qryFuncionario, "DATA_ADMISSAO");
            // A new admission date also serves as the date of the last medical exam, provided none
            // is recorded. With an empty exam date, changing the admission from empty to 10 March
            // sets the exam to 10 March; tabbing through an unchanged date leaves it empty, and an
            // exam date already present is kept.
            if (Vazio(Valor(qryFuncionario, "DATA_ULTIMO_EXAME")) && !Vazio(admissao) && admissao != admissaoAoEntrar_)
                Campo(qryFuncionario, "DATA_ULTIMO_EXAME").SetValue(admissao);
        };
    }
    // The length of the first period moves its end and with it the whole extension, hence the full
    // calculation here, whereas leaving the extension field below redoes just the extension.
    if (auto* c = admissao_->get<ui::DBComboBox>("cbPrimeiroPeriodo"))
        c->OnExit = [this](QObject*) {
            if (Editando(qryFuncionario)) CalculaContrato();
        };
    if (auto* e = admissao_->get<ui::DBEdit>("edtProrrogacao"))
        e->OnExit = [this](QObject*) {
            if (Editando(qryFuncionario)) CalculaProrrogacaoExperiencia();
        };

    // Dependants.
    {
        // GridDependentes is assigned inside this call, so the menu and the double-click handler
        // below must stay after it.
        auto* botoes = gradeComBotoes(TS_Dependentes, GridDependentes, u"GridDependentes"_s, &DS_FuncDependente,
                                      {{u"ID_DEPENDENTE"_s, u"Código"_s, 70}, {u"NOME"_s, u"Nome"_s, 320}, {u"CPF"_s, u"CPF"_s, 130}});
        B_AdicionaDependente = Botao(TS_Dependentes, u"B_AdicionaDependente"_s, u"&Adiciona"_s);
        B_ExcluiDependente = Botao(TS_Dependentes, u"B_ExcluiDependente"_s, u"&Exclui"_s);
        B_ModificaDependente = Botao(TS_Dependentes, u"B_ModificaDependente"_s, u"&Modifica"_s);
        for (QWidget* b : {B_AdicionaDependente, B_ExcluiDependente, B_ModificaDependente}) botoes->addWidget(b);
        botoes->addStretch(1);
        B_AdicionaDependente->OnClick = [this](QObject*) { AdicionaDependente(); };
        B_ExcluiDependente->OnClick = [this](QObject*) { ExcluiDependente(); };
        B_ModificaDependente->OnClick = [this](QObject*) { ModificaDependente(); };
        MenuDaGrade(this, GridDependentes, {{u"AdicionaDependente1"_s, u"&Adiciona"_s, u"Ins"_s, B_AdicionaDependente},
                                            {u"ExcluiDependente1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, B_ExcluiDependente},
                                            {u"ModificaDependente1"_s, u"&Modifica"_s, u"Alt+Return"_s, B_ModificaDependente}});
        GridDependentes->OnDblClick = [this](QObject*) {
            // A double-click does not pass through the button, so the button's state is checked
            // here to keep both ways of editing under the same condition.
            if (B_ModificaDependente->isEnabled()) ModificaDependente();
        };
        // The left joins keep a dependant whose nationality or civil status is not filled in; an
        // inner join would drop that row from the grid. Ordering by ID_DEPENDENTE puts the highest
        // id at the end, which is where AtualizaGridDependente() goes when it can't find the row
        // it was asked for.
        qryFuncDependente.SQL().SetText(
            Tag() + u" SELECT D.ID_DEPENDENTE, D.CODIGO_FUNCIONARIO, D.ID_NACIONALIDADE, D.ID_ESTADO_CIVIL, D.NOME, D.CPF,"
                    " D.DATA_NASCIMENTO, D.LOCAL_NASCIMENTO, D.DATA_ENTREGA_CERTIDAO, D.GRAU_PARENTESCO, D.DEPENDE_SALARIO_FAMILIA,"
                    " D.DEPENDE_IMPOSTO_RENDA, D.DEPENDE_PLANO_SAUDE, D.CARTORIO, D.NUMERO_REGISTRO, D.NUMERO_LIVRO,"
                    " D.NUMERO_FOLHA, D.SEXO, N.DESCRICAO DESCRICAO_NACIONALIDADE, EC.DESCRICAO DESCRICAO_ESTADO_CIVIL"
                    "  FROM KORVA_RH.DEPENDENTE D"
                    "  LEFT JOIN KORVA_RH.NACIONALIDADE N ON N.ID_NACIONALIDADE = D.ID_NACIONALIDADE"
                    "  LEFT JOIN KORVA_RH.ESTADO_CIVIL EC ON EC.ID_ESTADO_CIVIL = D.ID_ESTADO_CIVIL"
                    " WHERE D.CODIGO_FUNCIONARIO = :codigo_funcionario ORDER BY D.ID_DEPENDENTE"_s);
        // The CPF as the configuration masks it.
        qryFuncDependente.AfterOpen = [](db::DataSet& q) {
            // Done after every opening, since reabreDependentes() closes and reopens the query and
            // no field is available yet while the form is being built. If the result has no CPF
            // column the step is skipped.
            if (db::Field* f = q.FindField(u"CPF"_s)) staff::MascaraExibicao(*f, ParametroSistema(u"MASCARA_CPF"_s).toString());
        };
    }

    calculo_ = std::make_unique<LinhasCampos>(
        PainelDaPagina(TS_Calculo), ds,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Possui Adicional Periculosidade"_s, .campo = u"POSSUI_ADICIONAL_PERICULOSIDAD"_s, .tipo = T::Marca,
             .nome = u"cbPericulosidade"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Possui Adicional Insalubridade"_s, .campo = u"POSSUI_ADICIONAL_INSALUBRIDADE"_s, .tipo = T::Marca,
             .nome = u"cbInsalubridade"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"%"_s, .campo = u"PERCENTUAL_INSALUBRIDADE"_s, .tipo = T::Valor, .nome = u"edtPercentualInsalubridade"_s,
             .largura = 80, .mesmaLinha = true},
            {.rotulo = u"Contribui Previdência"_s, .campo = u"CONTRIBUI_PREVIDENCIA"_s, .tipo = T::Marca, .nome = u"cbPrevidencia"_s,
             .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Contribui Mensalidade Social"_s, .campo = u"CONTRIBUI_MENSALIDADE"_s, .tipo = T::Marca,
             .nome = u"cbMensalidade"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Utiliza Vale Transporte"_s, .campo = u"UTILIZA_VALE_TRANSPORTE"_s, .tipo = T::Marca,
             .nome = u"cbValeTransporte"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Recebe Cesta Básica"_s, .campo = u"RECEBE_CESTA_BASICA"_s, .tipo = T::Marca, .nome = u"cbCestaBasica"_s,
             .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Recebe Adiantamento Salarial"_s, .campo = u"RECEBE_ADIANTAMENTO_SALARIAL"_s, .tipo = T::Marca,
             .nome = u"cbAdiantamento"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Recebe Hora Extra"_s, .campo = u"RECEBE_HORA_EXTRA"_s, .tipo = T::Marca, .nome = u"cbHoraExtra"_s,
             .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Cartão Ponto Automático"_s, .campo = u"CARTAO_PONTO_AUTOMATICO"_s, .tipo = T::Marca,
             .nome = u"cbCartaoPonto"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Contribui Confederativa"_s, .campo = u"CONTRIBUI_CONFEDERATIVA"_s, .tipo = T::Marca,
             .nome = u"cbConfederativa"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Utiliza Vale Refeição"_s, .campo = u"UTILIZA_VALE_REFEICAO"_s, .tipo = T::Marca, .nome = u"cbValeRefeicao"_s,
             .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Recebe Gratificação Função"_s, .campo = u"RECEBE_GRATIFICACAO_FUNCAO"_s, .tipo = T::Marca,
             .nome = u"cbGratificacao"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Contribui Sindical"_s, .campo = u"CONTRIBUI_SINDICAL"_s, .tipo = T::Marca, .nome = u"cbSindical"_s,
             .valores = {u"1"_s, u"0"_s}},
        });
    // The checkbox and the page change share calculoMostrado(), so the percentage is shown or
    // hidden by one rule.
    if (auto* c = calculo_->get<ui::DBCheckBox>("cbInsalubridade")) c->OnClick = [this](QObject*) { calculoMostrado(); };

    // Dismissal and the past employments.
    {
        auto* h = new QVBoxLayout(TS_Demissao);
        auto* campos = new QWidget(TS_Demissao);
        h->addWidget(campos);
        // All five fields are display only: a dismissal is shown on this page but not entered
        // here.
        demissao_ = std::make_unique<LinhasCampos>(
            campos, ds,
            std::initializer_list<CampoTela>{
                {.rotulo = u"Data"_s, .campo = u"DATA_DEMISSAO"_s, .tipo = T::Exibe, .nome = u"lblDataDemissao"_s, .largura = 90},
                {.rotulo = u"Causa"_s, .campo = u"CAUSA_DEMISSAO"_s, .tipo = T::Exibe, .nome = u"lblCausaDemissao"_s},
                {.rotulo = u"Data Aviso Prévio"_s, .campo = u"DATA_AVISO_PREVIO"_s, .tipo = T::Exibe, .nome = u"lblAvisoPrevio"_s,
                 .largura = 90},
                {.rotulo = u"Tipo Aviso"_s, .campo = u"DESCRICAO_TIPO_AVISO"_s, .tipo = T::Exibe, .nome = u"lblTipoAviso"_s},
                {.rotulo = u"Caged"_s, .campo = u"DESCRICAO_CAGEDD"_s, .tipo = T::Exibe, .nome = u"lblCagedDemissao"_s},
            });
        auto* caixa = new ui::GroupBox(u"Registro Demissões"_s, TS_Demissao);
        h->addWidget(caixa, 1);
        auto* botoes = gradeComBotoes(caixa, GridDemissoes, u"GridDemissoes"_s, &DS_RegistroDemissoes,
                                      {{u"CODIGO_RE"_s, u"Número Registro"_s, 110}, {u"DATA_ADMISSAO"_s, u"Data Admissão"_s, 110},
                                       {u"DATA_DEMISSAO"_s, u"Data Demissão"_s, 110}});
        B_ExibirDetalhes = Botao(caixa, u"B_ExibirDetalhes"_s, u"Exibir Detalhes"_s);
        B_Readmitir = Botao(caixa, u"B_Readmitir"_s, u"Readmitir Funcionário"_s);
        botoes->addWidget(B_ExibirDetalhes);
        botoes->addWidget(B_Readmitir);
        botoes->addStretch(1);
        B_ExibirDetalhes->OnClick = [this](QObject*) { ExibirDetalhes(); };
        B_Readmitir->OnClick = [this](QObject*) { Readmitir(); };
        // Every staff row of the partner with another dismissal date (the current one has none).
        Q_RegistroDemissoes.SQL().SetText(Tag() + u" SELECT CODIGO_RE, ID_ENTIDADE, DATA_ADMISSAO, DATA_DEMISSAO, CODIGO_EMPRESA"
                                                  "  FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = :ID_ENTIDADE"
                                                  "   AND DATA_DEMISSAO IS NOT NULL"
                                                  "   AND DATA_DEMISSAO IS DISTINCT FROM CAST(:DATA_DEMISSAO AS TIMESTAMP)"
                                                  " ORDER BY DATA_DEMISSAO DESC"_s);
    }

    // Attached files: one list per partner.
    {
        auto* botoes = gradeComBotoes(TS_Arquivos, GridArquivos, u"GridArquivos"_s, &DS_Arquivo,
                                      {{u"DESCRICAO"_s, u"Descrição"_s, 380}, {u"TAMANHO"_s, u"Tamanho"_s, 110}});
        B_AdicionaArquivo = Botao(TS_Arquivos, u"B_AdicionaArquivo"_s, u"&Adiciona"_s, {}, 96, u"Adiciona Arquivo"_s);
        B_ExcluiArquivo = Botao(TS_Arquivos, u"B_ExcluiArquivo"_s, u"&Exclui"_s, {}, 96, u"Exclui Arquivo"_s);
        botoes->addWidget(B_AdicionaArquivo);
        botoes->addWidget(B_ExcluiArquivo);
        botoes->addStretch(1);
        B_AdicionaArquivo->OnClick = [this](QObject*) { AdicionaArquivo(); };
        B_ExcluiArquivo->OnClick = [this](QObject*) { ExcluiArquivo(); };
        // One click on a cell is enough to open the file, so there is no separate button for it.
        GridArquivos->OnCellClick = [this](QObject*) { AbreArquivo(); };
        MenuDaGrade(this, GridArquivos, {{u"AdicionaArquivo1"_s, u"&Adiciona"_s, u"Ins"_s, B_AdicionaArquivo},
                                         {u"ExcluiArquivo1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, B_ExcluiArquivo}});
        // The content itself is not selected, just its size, so listing does not transfer the
        // files; AbreArquivo() fetches the bytes of the one that is clicked. COALESCE makes a row
        // without content count as 0 bytes instead of passing null to the size function.
        Q_Arquivo.SQL().SetText(Tag() + u" SELECT ID_FUNCIONARIO_ARQUIVO, ID_FUNCIONARIO, DESCRICAO, DATA_CRIACAO,"
                                        " KORVA_RH.TAMANHO_ARQUIVO(COALESCE(OCTET_LENGTH(ARQUIVO), 0)) TAMANHO"
                                        "  FROM KORVA_RH.FUNCIONARIO_ARQUIVO WHERE ID_FUNCIONARIO = :ID_FUNCIONARIO"
                                        " ORDER BY ID_FUNCIONARIO_ARQUIVO"_s);
    }

    // Copy of another staff member's payroll data.
    {
        // The box is added to the layout of TS_Folha below PageControl3, not to one of its pages,
        // so it stays in view whichever sub-tab is active.
        auto* caixa = new ui::GroupBox(u"Copiar os dados do Funcionário"_s, TS_Folha);
        caixa->setObjectName(u"gbCopiar"_s);
        auto* h = new QHBoxLayout(caixa);
        edtCopiaOrigem = new ui::NumericEdit(caixa);
        edtCopiaOrigem->setObjectName(u"edtCopiaOrigem"_s);
        edtCopiaOrigem->setFixedWidth(90);
        auto* busca = BotaoPesquisa(caixa, u"B_PesquisaCopia"_s);
        PesquisaPorF3(edtCopiaOrigem, busca);
        lblCopiaOrigem = RotuloDescricao(caixa, u"lblCopiaOrigem"_s);
        B_Copiar = Botao(caixa, u"B_Copiar"_s, u"Executar"_s);
        h->addWidget(Rotulo(caixa, u"Funcionário"_s, edtCopiaOrigem));
        h->addWidget(edtCopiaOrigem);
        h->addWidget(busca);
        h->addWidget(lblCopiaOrigem, 1);
        h->addWidget(B_Copiar);
        v->addWidget(caixa);
        // Shows the name that belongs to the typed code, or clears the label when the field is
        // blank. It is a local closure shared by two handlers, which is why each of them captures
        // it by value.
        auto nome = [this] {
            const QString t = edtCopiaOrigem->text().trimmed();
            lblCopiaOrigem->setText(t.isEmpty() ? QString()
                                                : RetornaCampo(u"KORVA_RH.FUNCIONARIO"_s, u"NOME"_s, u"CODIGO_FUNCIONARIO"_s, {}, t).toString());
        };
        edtCopiaOrigem->OnExit = [nome](QObject*) { nome(); };
        busca->OnClick = [this, nome](QObject*) {
            edtCopiaOrigem->setFocus();
            const QVariant c = PesquisaCodigo(Tag() + u" SELECT NOME \"Nome\", CODIGO_FUNCIONARIO \"Código\" FROM KORVA_RH.FUNCIONARIO"
                                                      " WHERE UPPER(NOME) LIKE UPPER(:wordsearch) ORDER BY 1"_s);
            // Without a choice, the number and name already on screen remain.
            if (c.isNull()) return;
            edtCopiaOrigem->setText(c.toString());
            // Setting the text from code does not leave the field, so OnExit can't be relied on to
            // refresh the name at this point.
            nome();
        };
        B_Copiar->OnClick = [this](QObject*) { CopiarDados(); };
    }

    // Each page prepares itself when it is shown, and some of this can put the employee row in
    // edit. Dependentes and Demissão have no branch here, so their lists are refreshed elsewhere:
    // the first after its own changes, by reabreDependentes().
    PageControl3->OnChange = [this](QObject*) {
        QWidget* p = PageControl3->ActivePage();
        if (p == TS_Identificacao) fpasDaEmpresa(false);
        else if (p == TS_Admissao) admissaoMostrada();
        else if (p == TS_Calculo) calculoMostrado();
        else if (p == TS_Arquivos) reabreArquivos();
    };
}

// ---- payroll state -----------------------------------------------------------------------

void TF_Entidade2_Funcionario::reabreParametroFolha()
{
    // The row's own company comes first; the current company stands in when the query is closed or
    // the row names none. Active() is tested before the field so that a closed query is not read.
    const QVariant empresa = !qryFuncionario.Active() || Vazio(Valor(qryFuncionario, "CODIGO_EMPRESA"))
                                 ? EmpresaAtual()
                                 : Valor(qryFuncionario, "CODIGO_EMPRESA");
    qryParametroFolha.Close();
    qryParametroFolha.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(empresa);
    qryParametroFolha.Open();
}

void TF_Entidade2_Funcionario::reabreDependentes()
{
    qryFuncDependente.Close();
    // With no employee on screen the code -1 is bound, so the grid still has an open, empty result
    // instead of keeping the previous employee's dependants.
    qryFuncDependente.ParamByName(u"codigo_funcionario"_s)
        .SetValue(qryFuncionario.IsEmpty() ? QVariant(-1) : Valor(qryFuncionario, "CODIGO_FUNCIONARIO"));
    qryFuncDependente.Open();
}

void TF_Entidade2_Funcionario::reabreDemissoes()
{
    // The partner comes from the hub and not from qryFuncionario, so past employments can be
    // listed even when the query has no row.
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    Q_RegistroDemissoes.Close();
    Q_RegistroDemissoes.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(e.ID);
    // The date of the row on screen is excluded from the list by the SQL set in montaFolha();
    // null, used when there is no row, excludes nothing.
    Q_RegistroDemissoes.ParamByName(u"DATA_DEMISSAO"_s)
        .SetValue(qryFuncionario.IsEmpty() ? QVariant() : Valor(qryFuncionario, "DATA_DEMISSAO"));
    Q_RegistroDemissoes.Open();
}

void TF_Entidade2_Funcionario::reabreArquivos()
{
    // The files hang on CodigoEntidade, not on the ID that the dismissals use. AdicionaArquivo()
    // stores the same value in ID_FUNCIONARIO, and the two must stay in step or a file just added
    // would not be listed.
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    Q_Arquivo.Close();
    Q_Arquivo.ParamByName(u"ID_FUNCIONARIO"_s).SetAsInteger(e.CodigoEntidade);
    Q_Arquivo.Open();
}

// The company's FPAS (its payroll parameters name one), into an empty row or, `sempre`, any row in edit.
void TF_Entidade2_Funcionario::fpasDaEmpresa(bool sempre)
{
    // The parameters are reloaded first because the company of the row may have changed since they
    // were last read, and both the permission and the FPAS below depend on it.
    reabreParametroFolha();
    // The field can be edited by hand if the company has a parameter row that allows it and no
    // past employment is being shown. This is settled before the early returns, so the controls
    // are right even when no value gets written.
    const bool personaliza = !qryParametroFolha.IsEmpty() && Campo(qryParametroFolha, "PERMITE_PERSONALIZAR_FPAS").AsInteger() != 0;
    if (auto* c = identificacao_->codificado(u"edtFpas"_s)) {
        Habilita(c->Edit, personaliza && !MostraAnterior());
        Habilita(c->Botao, personaliza && !MostraAnterior());
    }
    if (!qryFuncionario.Active() || MostraAnterior()) return;
    // Without `sempre`, an FPAS already in the row is kept, so a value chosen by hand is not
    // replaced each time the page is shown.
    if (!sempre && !Vazio(Valor(qryFuncionario, "CODIGO_FPAS"))) return;
    // An empty result that is not in edit has no row to write to; a new row being entered does.
    if (qryFuncionario.IsEmpty() && !Editando(qryFuncionario)) return;
    // The parameter row refers to the FPAS by id while the employee stores its code, hence the
    // join: if the company's ID_FPAS is 7 and that row has code 515, then 515 goes into
    // CODIGO_FPAS.
    db::Query q;
    q.SQL().SetText(Tag() + u" SELECT F.CODIGO_FPAS, F.DESCRICAO FROM KORVA_RH.PARAMETRO_FOLHA P"
                            " JOIN KORVA_RH.FPAS F ON F.ID_FPAS = P.ID_FPAS WHERE P.CODIGO_EMPRESA = :1"_s);
    q.ParamAt(0).SetValue(Valor(qryParametroFolha, "CODIGO_EMPRESA"));
    q.Open();
    // When the company has no FPAS, an ordinary showing of the page leaves the row alone, while
    // `sempre` goes on and clears code and description, so the value of a former company does not
    // linger.
    if (q.IsEmpty() && !sempre) return;
    // Edit mode is entered this late on purpose of the checks above: a row that needs no change is
    // not put in edit by looking at it.
    if (!Editando(qryFuncionario)) qryFuncionario.Edit();
    Campo(qryFuncionario, "CODIGO_FPAS").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "CODIGO_FPAS"));
    Campo(qryFuncionario, "DESCRICAO_FPAS").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "DESCRICAO"));
    // The values were written straight to the fields, so the look-up control is told to refresh.
    if (auto* c = identificacao_->codificado(u"edtFpas"_s)) c->Atualiza();
}

void TF_Entidade2_Funcionario::folhaSelecionada()
{
    // The payroll tab opens on its first page, and the FPAS step is called directly so that it
    // does not depend on a page change taking place.
    PageControl3->SetActivePage(TS_Identificacao);
    fpasDaEmpresa(false);
}

void TF_Entidade2_Funcionario::admissaoMostrada()
{
    // A past employment or a dismissed employee is for reading: neither goes into edit nor has its
    // probation dates recalculated.
    if (!qryFuncionario.Active() || MostraAnterior() || !Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) return;
    if (!qryFuncionario.IsEmpty() && !Editando(qryFuncionario)) qryFuncionario.Edit();
    // The dates are derived from the admission and the two periods, so they are brought up to date
    // when the page is shown, not just when a field is left.
    if (Editando(qryFuncionario) && !Vazio(Valor(qryFuncionario, "DATA_ADMISSAO"))) CalculaContrato();
    const QVariant salario = Valor(qryFuncionario, "SALARIO_CONTRATUAL");
    // The contractual salary can be typed while it is empty or zero. With 1500.00 in the row the
    // field is disabled. The test runs when the page is shown, so a value just typed can still be
    // corrected until the page is shown again.
    Habilita(admissao_->controle(u"edtSalarioContratual"_s), Vazio(salario) || salario.toDouble() == 0);
}

void TF_Entidade2_Funcionario::calculoMostrado()
{
    // The row goes into edit so that the checkboxes can be used at once; closed or empty queries,
    // past employments and dismissed employees are left out.
    if (qryFuncionario.Active() && !qryFuncionario.IsEmpty() && !Editando(qryFuncionario) && !MostraAnterior() &&
        Vazio(Valor(qryFuncionario, "DATA_DEMISSAO")))
        qryFuncionario.Edit();
    // The comparison is with "1" because that is the value the checkbox declares for its checked
    // state in montaFolha().
    const bool insalubre = qryFuncionario.Active() && Campo(qryFuncionario, "POSSUI_ADICIONAL_INSALUBRIDADE").AsString() == u"1"_s;
    // Label and control are hidden together, or the percent sign would stand alone on the row. The
    // stored percentage is not cleared, so it reappears if the box is checked again.
    if (QWidget* w = calculo_->controle(u"edtPercentualInsalubridade"_s)) w->setVisible(insalubre);
    if (QWidget* r = calculo_->rotulo(u"edtPercentualInsalubridade"_s)) r->setVisible(insalubre);
}

namespace {
// Keeps an empty number apart from zero, a difference that toInt() alone would lose, since it
// turns null into 0.
std::optional<int> inteiroOpcional(const QVariant& v)
{
    if (Vazio(v)) return std::nullopt;
    return v.toInt();
}
// An invalid date becomes null, which clears the field, and a valid one is stored at midnight,
// because QDateTime uses 00:00 when the time given is not valid.
QVariant comoData(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime())) : QVariant(); }
} // namespace

// Works out both probation periods from the admission date and writes the five derived fields into
// the row. Without edit mode or an admission date it leaves everything as it was, so callers need
// not check the date first.
void TF_Entidade2_Funcionario::CalculaContrato()
{
    auto& q = qryFuncionario;
    const QVariant admissao = Valor(q, "DATA_ADMISSAO");
    if (!Editando(q) || Vazio(admissao)) return;
    // The extension is passed as an optional, so the rule can tell "not filled in" from "0 days";
    // an empty first period arrives as 0.
    const staff::Experiencia e = staff::CalculaContratoExperiencia(
        admissao.toDateTime().date(), Campo(q, "DIAS_PRIMEIRO_PERIODO").AsInteger(), inteiroOpcional(Valor(q, "DIAS_PRORROGACAO")));
    Campo(q, "DATA_INICIO_EXPERIENCIA").SetValue(comoData(e.inicio));
    Campo(q, "DATA_FINAL_EXPERIENCIA").SetValue(comoData(e.fim));
    // An absent extension is written as 0, so after this the field holds a number and a later
    // calculation receives 0 instead of no value. The dates are different: an invalid one is
    // written as null.
    Campo(q, "DIAS_PRORROGACAO").SetAsInteger(e.prorrogacao.value_or(0));
    Campo(q, "DATA_INICIO_PRORROGACAO").SetValue(comoData(e.inicioProrrogacao));
    Campo(q, "DATA_FINAL_PRORROGACAO").SetValue(comoData(e.fimProrrogacao));
}

// Redoes just the extension after its number of days was changed. It starts from the end of the
// first period already in the row, so DATA_FINAL_EXPERIENCIA must have been filled by
// CalculaContrato() before; the dates of the first period are not touched.
void TF_Entidade2_Funcionario::CalculaProrrogacaoExperiencia()
{
    auto& q = qryFuncionario;
    if (!Editando(q)) return;
    staff::Experiencia e;
    e.primeiroPeriodo = Campo(q, "DIAS_PRIMEIRO_PERIODO").AsInteger();
    e.prorrogacao = inteiroOpcional(Valor(q, "DIAS_PRORROGACAO"));
    // An empty final date turns into an invalid QDate here, not into some default day.
    e.fim = Valor(q, "DATA_FINAL_EXPERIENCIA").toDateTime().date();
    staff::CalculaProrrogacaoExperiencia(e);
    Campo(q, "DIAS_PRORROGACAO").SetAsInteger(e.prorrogacao.value_or(0));
    Campo(q, "DATA_INICIO_PRORROGACAO").SetValue(comoData(e.inicioProrrogacao));
    Campo(q, "DATA_FINAL_PRORROGACAO").SetValue(comoData(e.fimProrrogacao));
}

// ---- dependants --------------------------------------------------------------------------

void TF_Entidade2_Funcionario::AtualizaGridDependente(qint64 id)
{
    // The change is confirmed before the list is read again, and then the cursor returns to the
    // dependant concerned. If that id is not in the new result, the last row is selected.
    Confirma();
    reabreDependentes();
    if (!qryFuncDependente.Locate(u"ID_DEPENDENTE"_s, id)) qryFuncDependente.Last();
}

void TF_Entidade2_Funcionario::AdicionaDependente()
{
    // The employee has to be saved before a dependant can refer to it, so nothing opens if
    // GravaAntes() fails. The employee code is read after the save, once the row has been through
    // it.
    if (!B_AdicionaDependente->isEnabled() || !GravaAntes()) return;
    AbreDependente(this, *this, Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger());
}

void TF_Entidade2_Funcionario::ModificaDependente()
{
    // The save comes last in the test, so it is not attempted when the button is disabled or there
    // is no dependant to edit. The extra argument, the dependant's id, is what sets this call
    // apart from adding a new one.
    if (!B_ModificaDependente->isEnabled() || qryFuncDependente.IsEmpty() || !GravaAntes()) return;
    AbreDependente(this, *this, Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger(),
                   Campo(qryFuncDependente, "ID_DEPENDENTE").AsInteger());
}

void TF_Entidade2_Funcionario::ExcluiDependente()
{
    if (qryFuncDependente.IsEmpty()) return;
    // The partners:: qualifier is needed: inside the class the plain name would find this method,
    // which takes no arguments, and hide the free function. Confirma() runs when that function
    // reports a deletion, and the list is read again either way.
    if (partners::ExcluiDependente(qryFuncDependente, Tag())) Confirma();
    reabreDependentes();
}

// ---- history and readmission ---------------------------------------------------------------

bool TF_Entidade2_Funcionario::MostraAnterior() const { return B_Retornar && !B_Retornar->isHidden(); }

void TF_Entidade2_Funcionario::ExibirDetalhes()
{
    if (Q_RegistroDemissoes.IsEmpty() || !GravaAntes()) return;
    // The grid's rows all share the partner id, so the registration number and the company are
    // needed to pick out one employment.
    const qint64 re = Campo(Q_RegistroDemissoes, "CODIGO_RE").AsInteger();
    const qint64 empresa = Campo(Q_RegistroDemissoes, "CODIGO_EMPRESA").AsInteger();
    // Any edit still open on the present row is dropped before another row takes its place;
    // GravaAntes() has already dealt with the pending changes.
    qryFuncionario.Cancel();
    // Showing this button is what switches the form to a past employment: MostraAnterior() tests
    // whether it is hidden, and the page methods use that to stay out of edit. There is no other
    // flag, so hiding or showing the button elsewhere changes the behaviour of the form.
    // isHidden() is used because isVisible() would also depend on the parents being on screen.
    B_Retornar->setVisible(true);
    B_Retornar->setEnabled(true);
    AbreQuery(Campo(Q_RegistroDemissoes, "ID_ENTIDADE").AsInteger(), re, empresa);
    AtualizaParametros();
    AtualizaComponente(false);
    // Enabled after AtualizaComponente(false), so that the form can still be left whatever state
    // that call gave the button.
    B_Sair->setEnabled(true);
    AtualizaGrava();
}

void TF_Entidade2_Funcionario::RetornarPrincipal()
{
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    qint64 empresa = 0;
    // The company selected in the partner's company list decides which employment comes back. If
    // that form is missing, not visible or has no rows, 0 is passed on as the company.
    if (F_Entidade2_Detalhe_Funcionario_Empresa && F_Entidade2_Detalhe_Funcionario_Empresa->isVisible() &&
        !F_Entidade2_Detalhe_Funcionario_Empresa->Lista().IsEmpty())
        empresa = Campo(F_Entidade2_Detalhe_Funcionario_Empresa->Lista(), "CODIGO_EMPRESA").AsInteger();
    // Hidden before the row is loaded, so MostraAnterior() is already false for what follows.
    B_Retornar->setVisible(false);
    // The 0 takes the place of a registration number, where ExibirDetalhes() names a particular
    // one.
    AbreQuery(e.ID, 0, empresa);
    AtualizaParametros();
    if (!qryFuncionario.IsEmpty() && Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) qryFuncionario.Edit();
    AtualizaGrava();
}

void TF_Entidade2_Funcionario::Readmitir()
{
    // Readmission needs a dismissed row on screen; an active employee or an empty form ends here.
    if (qryFuncionario.IsEmpty() || Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) return;
    // These values are copied out first, because Cancel() and the reload further down change the
    // row they come from.
    const qint64 entidade = Campo(qryFuncionario, "ID_ENTIDADE").AsInteger();
    const qint64 empresa = Campo(qryFuncionario, "CODIGO_EMPRESA").AsInteger();
    const QVariant sexo = Valor(qryFuncionario, "SEXO"), nome = Valor(qryFuncionario, "NOME");
    qryFuncionario.Cancel();
    bool ok = true;
    try {
        const qint64 chave = qint64(ProximoSequencial(u"KORVA_VEN.SQ_ENTIDADE"_s));
        // The order counts: the numbering of the company is locked before a new registration
        // number is asked for. The new row gets a fresh CODIGO_FUNCIONARIO from the sequence,
        // while ID_ENTIDADE stays the same and ties the old and new employments to one partner.
        staff::TravaNumeracao(empresa);
        const qint64 re = staff::CodigoReNovo(staff::ModoCodigoRe(), chave, empresa);
        // A readmission is a new employment: an employee row, active.
        Executa(Tag() + u" INSERT INTO KORVA_RH.FUNCIONARIO (ID_ENTIDADE, CODIGO_FUNCIONARIO, CODIGO_EMPRESA, CODIGO_RE, SEXO, NOME,"
                        " TIPO, SITUACAO) VALUES (:1, :2, :3, :4, :5, :6, 'PR', 'A')"_s,
                {entidade, chave, empresa, re, sexo, nome});
        Confirma();
    } catch (const platform::Error&) {
        // The failure is not passed on; it is remembered in `ok` and reported below. The failed
        // transaction is rolled back and a new one started, so that the reload after it has a
        // usable transaction to run in.
        ok = false;
        db::Database& base = db::Database::Get(u"Data_Base"_s);
        if (base.InTransaction()) base.Rollback();
        base.StartTransaction();
    }
    auto* e = geral_->codificado(u"edtEmpresa"_s);
    // The company field is enabled after a successful readmission and disabled after a failed one.
    Habilita(e->Edit, ok);
    Habilita(e->Botao, ok);
    if (!ok) ui::Dialogs::MessageDlg(u"Não foi possível readimitir o funcionário!"_s, ui::MsgDlgType::Error, ui::mbOK);
    B_Retornar->setVisible(false);
    // The reload runs in both cases: after a success it looks for the new employment, after a
    // failure it brings back a row in place of the cancelled one.
    AbreQuery(entidade, 0, empresa);
    AtualizaParametros();
    AtualizaComponente(true);
    if (!qryFuncionario.IsEmpty() && Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) qryFuncionario.Edit();
    // These two come last so that none of the calls above can leave the buttons enabled.
    B_Readmitir->setEnabled(false);
    B_Grava->setEnabled(false);
}

// ---- attached files ------------------------------------------------------------------------

void TF_Entidade2_Funcionario::AdicionaArquivo()
{
    if (!B_AdicionaArquivo->isEnabled()) return;
    // A file needs an employee with a company, either an existing row or a new one still being
    // entered, so this is checked before the save is tried.
    if ((qryFuncionario.IsEmpty() && !Editando(qryFuncionario)) || Vazio(Valor(qryFuncionario, "CODIGO_EMPRESA"))) {
        ui::Dialogs::MessageDlg(u"A Empresa deve ser selecionada"_s, ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    if (GravaAntes()) {
        const QString arquivo = ui::Dialogs::OpenFileName(u"Adiciona Arquivo"_s, FiltroArquivos(u"(*.*)|*.*"_s));
        QFile f(arquivo);
        // A cancelled dialog gives an empty path. In that case, or when the file can't be opened
        // for reading, nothing is inserted and the method goes on to reopen the list.
        if (!arquivo.trimmed().isEmpty() && f.exists() && f.open(QIODevice::ReadOnly)) {
            TEntidade e;
            Hub().PegaDadosEntidade(e);
            db::Query q;
            q.SQL().SetText(Tag() + u" INSERT INTO KORVA_RH.FUNCIONARIO_ARQUIVO (ID_FUNCIONARIO_ARQUIVO, ID_FUNCIONARIO, DESCRICAO,"
                                    " DATA_CRIACAO, ARQUIVO) VALUES (:ID, :FUNCIONARIO, :DESCRICAO, :DATA, :ARQUIVO)"_s);
            q.ParamByName(u"ID"_s).SetAsFloat(ProximoSequencial(u"KORVA_RH.SQ_FUNCIONARIO_ARQUIVO"_s));
            // Must be the same key that reabreArquivos() binds.
            q.ParamByName(u"FUNCIONARIO"_s).SetAsInteger(e.CodigoEntidade);
            // The folder is dropped and the name with its extension kept, because AbreArquivo()
            // decides by this name how the file may be opened: C:/docs/contrato.pdf is stored as
            // contrato.pdf.
            q.ParamByName(u"DESCRICAO"_s).SetAsString(QFileInfo(arquivo).fileName());
            q.ParamByName(u"DATA"_s).SetAsDateTime(DataHoraServidor());
            // The whole file is read into memory and stored in one statement.
            q.ParamByName(u"ARQUIVO"_s).SetAsBlob(f.readAll());
            q.ExecSQL();
            Confirma();
        }
    }
    reabreArquivos();
}

void TF_Entidade2_Funcionario::ExcluiArquivo()
{
    if (!B_ExcluiArquivo->isEnabled() || !Q_Arquivo.Active() || Q_Arquivo.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir o arquivo?"_s, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) == ui::mrYes) {
        // Deleted by its own key, so two files with the same description are not confused.
        Executa(Tag() + u" DELETE FROM KORVA_RH.FUNCIONARIO_ARQUIVO WHERE ID_FUNCIONARIO_ARQUIVO = :1"_s,
                {Valor(Q_Arquivo, "ID_FUNCIONARIO_ARQUIVO")});
        Confirma();
    }
    reabreArquivos();
}

void TF_Entidade2_Funcionario::AbreArquivo()
{
    if (!Q_Arquivo.Active() || Q_Arquivo.IsEmpty()) return;
    // Any folder part in the stored description is removed, so the result is a bare file name that
    // can serve both as the suggestion for saving and as the name of the copy: pasta/recibo.pdf
    // gives recibo.pdf.
    const QString nome = QFileInfo(Campo(Q_Arquivo, "DESCRICAO").AsString().trimmed()).fileName();
    db::Query q;
    q.SQL().SetText(Tag() + u" SELECT ARQUIVO FROM KORVA_RH.FUNCIONARIO_ARQUIVO WHERE ID_FUNCIONARIO_ARQUIVO = :1"_s);
    q.ParamAt(0).SetValue(Valor(Q_Arquivo, "ID_FUNCIONARIO_ARQUIVO"));
    q.Open();
    // The row may have gone since the list was read, for instance deleted by another user; then
    // there is nothing to open.
    if (q.IsEmpty()) return;
    const QByteArray bytes = q.Fields(0).AsBytes();
    platform::docs::Documentos d;
    // The permitted extensions have to be set before Permitido() is asked. With this list
    // recibo.pdf goes on to be opened from a copy, while dados.zip goes to the save dialog.
    d.Extensoes = kTiposAbertos;
    if (!d.Permitido(nome)) {
        // Not a document or picture: never run, only offered for saving.
        const QString destino = ui::Dialogs::SaveFileName(nome, FiltroArquivos(u"(*.*)|*.*"_s));
        if (destino.isEmpty()) return;
        QFile f(destino);
        // Writing fewer bytes than the content has counts as a failure too, so a disk that fills
        // up midway is reported with the file's own error text instead of leaving a partial file
        // unnoticed.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw platform::Error(u"Não foi possível gravar o arquivo %1."_s.arg(destino), f.errorString());
        return;
    }
    const QString copia = d.Grava(bytes, nome);
    // The copy is recorded before it is opened, so it is already in copias_ if Abre() throws.
    copias_ << copia;
    copias_ << d.Abre(copia);
}

// ---- copy of data --------------------------------------------------------------------------

void TF_Entidade2_Funcionario::CopiarDados()
{
    // Both ends are needed: a row on screen to receive the data and a typed code to copy from.
    if (qryFuncionario.IsEmpty() || edtCopiaOrigem->text().trimmed().isEmpty()) return;
    const qint64 origem = qint64(edtCopiaOrigem->Value());
    db::Query q;
    // The database function does the copying and is run by opening the SELECT. Its result is not
    // read, which is why the query is closed straight away.
    q.SQL().SetText(Tag() + u" SELECT PKG_FUNCIONARIO.COPIAR_DADOS_FUNCIONARIO(:1, :2)"_s);
    q.ParamAt(0).SetAsInteger(origem);
    q.ParamAt(1).SetValue(Valor(qryFuncionario, "CODIGO_FUNCIONARIO"));
    q.Open();
    q.Close();
    Confirma();
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    // The row on screen predates the copy, so it is dropped and read again after Confirma();
    // keeping it in edit could write the old values back over the copied ones.
    qryFuncionario.Cancel();
    // The same employment is loaded again by reusing the registration number and company bound at
    // the last opening. Both are read as arguments, before AbreQuery() can change them.
    AbreQuery(e.ID, qryFuncionario.ParamByName(u"CODIGO_RE"_s).Value().toLongLong(),
              qryFuncionario.ParamByName(u"CODIGO_EMPRESA"_s).Value().toLongLong());
    if (!qryFuncionario.IsEmpty() && Vazio(Valor(qryFuncionario, "DATA_DEMISSAO")) && !MostraAnterior()) qryFuncionario.Edit();
}

// ---- photo and signature -------------------------------------------------------------------

void TF_Entidade2_Funcionario::CarregaFoto()
{
    // Cleared first, so that the picture of the employee shown before does not stay when the new
    // one has none or there is no row.
    imgFoto->clear();
    if (qryFuncionario.IsEmpty()) return;
    staff::MostraFotoGravada(imgFoto, Tag(), Valor(qryFuncionario, "CODIGO_FUNCIONARIO"));
}

void TF_Entidade2_Funcionario::CarregaFotoArquivo()
{
    // Pending changes are saved before the photo is stored; if the row is not in edit there is
    // nothing to save and the save is skipped.
    if (Editando(qryFuncionario) && !GravaAntes()) return;
    if (qryFuncionario.IsEmpty()) return;
    const QString arquivo =
        ui::Dialogs::OpenFileName(u" Foto "_s, FiltroArquivos(u"Bitmaps (*.bmp)|*.bmp|Jpg (*.jpg)|*.jpg|(*.*)|*.*"_s));
    // GravaFoto() runs when a file was chosen, and a false result ends the method before anything
    // is confirmed or redrawn.
    if (arquivo.isEmpty() || !staff::GravaFoto(Tag(), Valor(qryFuncionario, "CODIGO_FUNCIONARIO"), arquivo)) return;
    Confirma();
    // The picture is read back from what was stored instead of being drawn from the chosen file,
    // so the form shows what the next opening will show.
    CarregaFoto();
}

void TF_Entidade2_Funcionario::CarregaAssinatura()
{
    if (!GravaAntes() || qryFuncionario.IsEmpty()) return;
    const QString arquivo = ui::Dialogs::OpenFileName(u"Assinatura"_s, FiltroArquivos(u"Bitmaps (*.bmp)|*.bmp"_s));
    if (arquivo.isEmpty()) return;
    // The dialog filter is not enough, since a name ending in .bmp says nothing about the content;
    // the file is tested before it is stored.
    if (!staff::AssinaturaAceita(arquivo)) {
        ui::Dialogs::MessageDlg(u" Arquivo Bitmap(bmp) inválido! "_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    const QByteArray bytes = staff::GravaAssinatura(Tag(), Valor(qryFuncionario, "CODIGO_FUNCIONARIO"), arquivo);
    Confirma();
    // Unlike the photo, this image is bound to the ASSINATURA field of the employee row. The row
    // is put in edit if needed, and the bytes returned by GravaAssinatura() are shown directly,
    // without reloading the row.
    if (!Editando(qryFuncionario)) qryFuncionario.Edit();
    staff::MostraAssinatura(imgAssinatura, bytes);
}

void TF_Entidade2_Funcionario::montaImagens()
{
    // The photo gets no data source: CarregaFoto() fills it by employee code, so it has to be
    // called whenever another employee is shown.
    imgFoto = new ui::DBImage(TS_Documentos);
    imgFoto->setObjectName(u"imgFoto"_s);
    imgFoto->setFixedSize(150, 180);
    imgFoto->setFrameShape(QFrame::Box);
    imgFoto->setToolTip(u"Clique duas vezes para carregar a foto"_s);
    auto* caixaFoto = new ui::GroupBox(u" Foto "_s, TS_Documentos);
    (new QVBoxLayout(caixaFoto))->addWidget(imgFoto);
    // TS_Documentos must already have a vertical layout with at least one item, because the box
    // goes in at position 1, right after the first. The same holds for TS_Geral below, so the
    // pages are built before this method is called.
    qobject_cast<QVBoxLayout*>(TS_Documentos->layout())->insertWidget(1, caixaFoto, 0, Qt::AlignLeft);
    AoCliqueDuplo(imgFoto, [this] { CarregaFotoArquivo(); });

    imgAssinatura = new ui::DBImage(TS_Geral);
    imgAssinatura->setObjectName(u"imgAssinatura"_s);
    imgAssinatura->setFixedSize(300, 90);
    imgAssinatura->setFrameShape(QFrame::Box);
    imgAssinatura->setToolTip(u"Clique duas vezes para carregar a assinatura"_s);
    // The signature follows the employee row by itself through this binding, so it has no loading
    // method like the photo's.
    imgAssinatura->SetDataSource(&DS_Papel);
    imgAssinatura->SetDataField(u"ASSINATURA"_s);
    auto* caixa = new ui::GroupBox(u"Assinatura"_s, TS_Geral);
    (new QVBoxLayout(caixa))->addWidget(imgAssinatura);
    qobject_cast<QVBoxLayout*>(TS_Geral->layout())->insertWidget(1, caixa, 0, Qt::AlignLeft);
    AoCliqueDuplo(imgAssinatura, [this] { CarregaAssinatura(); });
}

} // namespace korva::partners
