/*
 * Builds the right-click menu of a staff grid and runs three modal dialogs that each put one row
 * on a staff row. An opener creates a dialog, has it open its query and start or edit the row, and
 * only then shows it. The save button and the "new" button both go through the inherited
 * GravaComMensagem, and each dialog's Grava override numbers the row where needed, writes it and
 * hands the new key to the opener's grid. Lookup and key values depend on the staff key kept in
 * funcionario_, which has to be set before a row is inserted. The free functions let several
 * openers share the same save, confirm and delete steps.
 */
#include "partners/staff/Entidade2FuncionarioDialogos.h"

#include "framework/Campos.h"
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "partners/registry/Papel.h"
#include "platform/core/Error.h"

#include <QMenu>
#include <vector>

using namespace Qt::StringLiterals;

namespace korva::partners {

// The menu is created with dono as its owner, so the caller gets a pointer to use and not one to
// delete. The buttons are kept as plain pointers and have to live as long as the menu does.
ui::PopupMenu* MenuDaGrade(QWidget* dono, ui::DBGrid* grade, std::initializer_list<ItemMenuGrade> itens)
{
    auto* menu = new ui::PopupMenu(dono);
    for (const ItemMenuGrade& i : itens) {
        ui::MenuItem* item = menu->AddItem(i.nome, i.rotulo, i.atalho, grade);
        ui::SpeedButton* b = i.botao;
        // An item without a button gets no click handler and stays disabled; the update at opening
        // time keeps it so, because a null button counts as not enabled.
        if (!b) {
            item->setEnabled(false);
            continue;
        }
        // A shortcut can reach the item without the menu having been opened, so the button's state
        // is tested again at the moment of the click.
        item->OnClick = [b](QObject*) {
            if (b->isEnabled()) b->Click();
        };
    }
    // Each item follows its button's state as the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, botoes = std::vector<ItemMenuGrade>(itens)] {
        // Actions and items are matched by position: the k-th action is the k-th entry of itens. A
        // separator or an extra action put between them would shift every later item onto the
        // wrong button. The list is held in a vector because the array behind an initializer_list
        // does not outlive the call.
        const QList<QAction*> acoes = menu->actions();
        for (qsizetype k = 0; k < acoes.size() && k < qsizetype(botoes.size()); ++k)
            acoes[k]->setEnabled(botoes[size_t(k)].botao && botoes[size_t(k)].botao->isEnabled());
    });
    // With this policy Qt emits customContextMenuRequested instead of handling the right click
    // itself; without it the connection below would never fire.
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu, [menu, grade](const QPoint& p) { menu->popup(grade->mapToGlobal(p)); });
    return menu;
}

using namespace framework;

void AbreDependente(QWidget* pai, DonoFuncionario& dono, qint64 funcionario, qint64 idDependente)
{
    auto* d = ui::Form::Create<TF_Entidade2_Funcionario_Dependente>(pai, dono);
    ui::FreeAtExit libera(d);
    // The row is prepared before ShowModal because FormShow already reads it to decide which date
    // fields are open. Any negative key means a new dependant; the default argument is -1.
    if (idDependente < 0) d->PreparaDetalhe(funcionario, -1, true);
    else d->PreparaDetalheAltera(funcionario, idDependente, true, -1);
    d->ShowModal();
}

void AbreEmpresa(QWidget* pai, DonoFuncionario& dono, qint64 funcionario)
{
    auto* d = ui::Form::Create<TF_Entidade2_Funcionario_Empresa>(pai, dono);
    ui::FreeAtExit libera(d);
    // The sequence -1 is there to find no stored row, so the dialog starts on an empty result and
    // inserts into it.
    d->PreparaDetalhe(funcionario, -1, true);
    d->ShowModal();
}

bool GravaForma(TF_DetalheProprio& forma)
{
    // Taking the focus away makes the control being typed in hand its text to the field first;
    // otherwise the last entry could be missing from the saved row.
    forma.SetActiveControl(nullptr);
    try {
        return forma.GravaComMensagem();
    } catch (const platform::Abort&) {
        // Abort means the save was stopped on purpose, so it becomes a plain false. Other
        // exceptions go on to the caller.
        return false;
    }
}

bool GravaLinhaAntes(TF_DetalheProprio& forma, db::Query& linha)
{
    // The order of these three steps matters. An empty list first gets a new row, which the next
    // step then saves because it is now in edit. A row that was only being viewed skips the save
    // and goes straight to the last step.
    if (linha.IsEmpty() && !Editando(linha)) linha.Insert();
    if (Editando(linha) && !GravaForma(forma)) return false;
    // Reached with the row saved or untouched. Edit is opened again only while DATA_DEMISSAO is
    // empty, so a dismissed person's row stays read-only and the function still returns true.
    if (!linha.IsEmpty() && !Editando(linha) && Vazio(Valor(linha, "DATA_DEMISSAO"))) linha.Edit();
    return true;
}

bool ConfirmaExclusaoLinha(const QString& texto)
{
    return ui::Dialogs::MessageBox(u"Deseja excluir esta linha (%1)?"_s.arg(texto.trimmed()), u"Mensagem"_s,
                                   ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

namespace {

// The list's current row deleted by its two keys, once the user agrees.
bool excluiLinha(db::DataSet& lista, const char* nome, const QString& sql, const char* chave1, const char* chave2)
{
    // Asked before the query is built: a "no" leaves the database untouched and returns false, so
    // the caller has no grid to refresh.
    if (!ConfirmaExclusaoLinha(Valor(lista, nome).toString())) return false;
    db::Query q;
    q.SQL().SetText(sql);
    // Parameters are filled by position, so chave1 must belong to :1 and chave2 to :2 in the
    // statement passed in. Both values come from the list's current row, which therefore has to
    // carry these columns.
    q.ParamAt(0).SetValue(Valor(lista, chave1));
    q.ParamAt(1).SetValue(Valor(lista, chave2));
    q.ExecSQL();
    return true;
}

} // namespace

bool ExcluiDependente(db::DataSet& lista, const QString& tag)
{
    return excluiLinha(lista, "NOME", tag + u" DELETE FROM KORVA_RH.DEPENDENTE WHERE CODIGO_FUNCIONARIO = :1 AND ID_DEPENDENTE = :2"_s,
                       "CODIGO_FUNCIONARIO", "ID_DEPENDENTE");
}

bool ExcluiEmpresa(db::DataSet& lista, const QString& tag)
{
    // The row is found by the pair employee and company, not by SEQUENCIAL_FUNCIONARIO_EMPRESA, so
    // the list passed in needs CODIGO_EMPRESA and RAZAO_SOCIAL among its columns.
    return excluiLinha(lista, "RAZAO_SOCIAL",
                       tag + u" DELETE FROM KORVA_RH.FUNCIONARIO_EMPRESA WHERE CODIGO_FUNCIONARIO = :1 AND CODIGO_EMPRESA = :2"_s,
                       "CODIGO_FUNCIONARIO", "CODIGO_EMPRESA");
}

namespace {

// Shared by the save buttons of the three dialogs. The modal result is set only after a successful
// save, so a refused or aborted one leaves the dialog open with what the user typed.
void clicaGrava(TF_DetalheProprio& d)
{
    d.SetActiveControl(nullptr);
    try {
        if (d.GravaComMensagem()) d.SetModalResult(ui::mrOk);
    } catch (const platform::Abort&) {
    }
}

// "&Novo": the row in hand saved first (nothing more when that fails), then the next one.
void novo(TF_DetalheProprio& d, db::DataSet& q, const std::function<void()>& proximo)
{
    // The focus is released before Editando is asked, so that text still pending in a control
    // counts as part of the row. A row that is not in edit has nothing to save and the next one
    // starts at once.
    d.SetActiveControl(nullptr);
    if (Editando(q) && !d.GravaComMensagem()) return;
    proximo();
}

} // namespace

// ---- dependant ---------------------------------------------------------------------------

TF_Entidade2_Funcionario_Dependente::TF_Entidade2_Funcionario_Dependente(QWidget* owner, DonoFuncionario& dono)
    : TF_DetalheProprio(owner, qryFuncDependente), DS_Dependente(&qryFuncDependente), dono_(dono)
{
    setObjectName(u"F_Entidade2_Funcionario_Dependente"_s);
    SetCaption(u"Detalhes do Dependente"_s);
    const QString tag = u"/*PRG #7576*/"_s;
    // Outer joins: a dependant without nationality, marital status or state is still found.
    qryFuncDependente.SQL().SetText(
        tag + u" SELECT D.*, ES.NOME NOME_ESTADO, N.CODIGO_NACIONALIDADE, N.DESCRICAO DESCRICAO_NACIONALIDADE,"
              " EC.CODIGO_ESTADO_CIVIL, EC.DESCRICAO DESCRICAO_ESTADO_CIVIL"
              "  FROM KORVA_RH.DEPENDENTE D"
              "  LEFT JOIN KORVA_RH.NACIONALIDADE N ON N.ID_NACIONALIDADE = D.ID_NACIONALIDADE"
              "  LEFT JOIN KORVA_RH.ESTADO_CIVIL EC ON EC.ID_ESTADO_CIVIL = D.ID_ESTADO_CIVIL"
              "  LEFT JOIN KORVA_MAT.ESTADO ES ON ES.UF = D.UF"
              " WHERE D.CODIGO_FUNCIONARIO = :codigo_funcionario AND D.ID_DEPENDENTE = :id_dependente"_s);
    // Changes are held back in the dataset and written through the update object. The query joins
    // four tables, so the statements that write are spelled out below and touch DEPENDENTE only.
    qryFuncDependente.SetCachedUpdates(true);
    qryFuncDependente.SetUpdateObject(&updFuncDependente);
    // The columns written by both insert and update. ID_DEPENDENTE is left out because it is the
    // key: the insert adds it by itself and the update only searches by it. The codes and
    // descriptions from the joined tables are left out too, as they are not columns to store here.
    const QStringList colunas = {u"CODIGO_FUNCIONARIO"_s, u"ID_NACIONALIDADE"_s, u"ID_ESTADO_CIVIL"_s, u"NOME"_s, u"CPF"_s,
                                 u"DATA_NASCIMENTO"_s, u"LOCAL_NASCIMENTO"_s, u"DATA_ENTREGA_CERTIDAO"_s, u"GRAU_PARENTESCO"_s,
                                 u"DEPENDE_SALARIO_FAMILIA"_s, u"DEPENDE_IMPOSTO_RENDA"_s, u"DEPENDE_PLANO_SAUDE"_s,
                                 u"CARTORIO"_s, u"NUMERO_REGISTRO"_s, u"NUMERO_LIVRO"_s, u"NUMERO_FOLHA"_s, u"SEXO"_s, u"UF"_s,
                                 u"DATA_FREQUENCIA_ESCOLAR"_s, u"DATA_ULTIMA_VACINACAO"_s};
    QStringList valores, sets;
    // Each name yields two pieces: CPF gives ":CPF" for the VALUES list and "CPF = :CPF" for the
    // SET list. A column added to colunas thus reaches both statements, and values stay in the
    // same order as the names.
    for (const QString& c : colunas) {
        valores << u":"_s + c;
        sets << c + u" = :"_s + c;
    }
    // The call to arg binds to the literal alone, before tag is put in front, so nothing in the
    // tag is taken for a placeholder. Both lists are passed in one call and replaced together.
    updFuncDependente.InsertSQL().SetText(tag + u" INSERT INTO KORVA_RH.DEPENDENTE (ID_DEPENDENTE, %1)\nVALUES (:ID_DEPENDENTE, %2)"_s
                                                    .arg(colunas.join(u", "_s), valores.join(u", "_s)));
    // The OLD_ parameter stands for the key as it was read, not as it may be in the edited row.
    updFuncDependente.ModifySQL().SetText(
        tag + u" UPDATE KORVA_RH.DEPENDENTE SET %1\n WHERE ID_DEPENDENTE = :OLD_ID_DEPENDENTE"_s.arg(sets.join(u", "_s)));
    updFuncDependente.DeleteSQL().SetText(tag + u" DELETE FROM KORVA_RH.DEPENDENTE WHERE ID_DEPENDENTE = :OLD_ID_DEPENDENTE"_s);
    // Runs inside Insert, so funcionario_ must already hold the right employee by then.
    qryFuncDependente.OnNewRecord = [this](db::DataSet&) { novaLinha(); };
    qryFuncDependente.BeforePost = [this](db::DataSet& q) {
        // The user types a code, but the table stores an internal ID. The translation is done just
        // before the post, so the ID written always belongs to the code on the screen. Marital
        // status works the same way; UF needs no such step because the code itself is stored.
        Campo(q, "ID_NACIONALIDADE")
            .SetValue(RetornaCampo(u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s, u"CODIGO_NACIONALIDADE"_s, {},
                                   Valor(q, "CODIGO_NACIONALIDADE")));
        Campo(q, "ID_ESTADO_CIVIL")
            .SetValue(RetornaCampo(u"KORVA_RH.ESTADO_CIVIL"_s, u"ID_ESTADO_CIVIL"_s, u"CODIGO_ESTADO_CIVIL"_s, {},
                                   Valor(q, "CODIGO_ESTADO_CIVIL")));
    };
    qryFuncDependente.AfterOpen = [this](db::DataSet& q) {
        (void)q;
        // Campos is null until the constructor has built the field rows, hence the test. The mask
        // from the system parameter replaces the fixed one given in the field list each time the
        // query is opened.
        if (auto* cpf = Campos ? Campos->get<ui::DBMaskEdit>("edtCPF") : nullptr)
            cpf->SetEditMask(ParametroSistema(u"MASCARA_CPF"_s).toString());
    };
    B_Novo->setVisible(true);
    // The next dependant is for the same employee. PreparaDetalhe reopens the query without a row,
    // so the one just saved is no longer in the dataset.
    B_Novo->OnClick = [this](QObject*) {
        novo(*this, qryFuncDependente, [this] { PreparaDetalhe(funcionario_, -1, true); });
    };

    using T = TipoCampo;
    // The values in nome are also lookup keys: edtCPF, rgParentesco, edtFrequencia, edtVacinacao
    // and the three coded fields are fetched by these strings elsewhere in the class, so a renamed
    // one must be changed there too. Where itens and valores are both given they pair by position:
    // the third kinship, "Irmã(o)", is stored as "3", and "Filho(a)" as "1", the value parentesco
    // tests for.
    Campos = std::make_unique<LinhasCampos>(
        Client(), &DS_Dependente,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Código"_s, .campo = u"ID_DEPENDENTE"_s, .tipo = T::Exibe, .nome = u"lblCodigo"_s, .largura = 80},
            {.rotulo = u"Nome"_s, .campo = u"NOME"_s, .nome = u"edtNome"_s, .tamanho = 150, .caixa = Caixa::Maiusculas},
            {.rotulo = u"Nacionalidade"_s, .campo = u"CODIGO_NACIONALIDADE"_s, .tipo = T::Codigo, .nome = u"edtNacionalidade"_s,
             .largura = 60,
             .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_NACIONALIDADE \"Código\" FROM KORVA_RH.NACIONALIDADE"
                                    " WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                        .tabela = u"KORVA_RH.NACIONALIDADE"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_NACIONALIDADE"_s}},
            {.rotulo = u"Nascimento"_s, .campo = u"DATA_NASCIMENTO"_s, .tipo = T::Data, .nome = u"edtNascimento"_s},
            {.rotulo = u"Local Nascimento"_s, .campo = u"LOCAL_NASCIMENTO"_s, .nome = u"edtLocal"_s, .tamanho = 100,
             .mesmaLinha = true},
            {.rotulo = u"UF"_s, .campo = u"UF"_s, .tipo = T::Codigo, .nome = u"edtUF"_s, .largura = 40,
             .codigo = {.pesquisa = u"SELECT UF \"UF\", NOME \"Nome\" FROM KORVA_MAT.ESTADO"
                                    " WHERE UPPER(NOME) LIKE UPPER(:wordsearch) ORDER BY 2"_s,
                        .tabela = u"KORVA_MAT.ESTADO"_s, .descricao = u"NOME"_s, .chave = u"UF"_s}},
            {.rotulo = u"Grau Parentesco"_s, .campo = u"GRAU_PARENTESCO"_s, .tipo = T::Opcoes, .nome = u"rgParentesco"_s,
             .itens = {u"Filho(a)"_s, u"Pais"_s, u"Irmã(o)"_s, u"Conjuge"_s, u"Avós"_s, u"Neto(a)"_s, u"Sobrinho(a)"_s,
                       u"Sogro(a)"_s, u"Outros"_s},
             .valores = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s},
             .colunas = 5},
            {.rotulo = u"Cartório"_s, .campo = u"CARTORIO"_s, .nome = u"edtCartorio"_s, .tamanho = 100},
            {.rotulo = u"Número Registro"_s, .campo = u"NUMERO_REGISTRO"_s, .nome = u"edtRegistro"_s, .largura = 110, .tamanho = 20},
            {.rotulo = u"Número Livro"_s, .campo = u"NUMERO_LIVRO"_s, .nome = u"edtLivro"_s, .largura = 110, .tamanho = 20,
             .mesmaLinha = true},
            {.rotulo = u"Número Folha"_s, .campo = u"NUMERO_FOLHA"_s, .nome = u"edtFolha"_s, .largura = 110, .tamanho = 20,
             .mesmaLinha = true},
            {.rotulo = u"Sexo"_s, .campo = u"SEXO"_s, .tipo = T::Opcoes, .nome = u"rgSexo"_s,
             .itens = {u"Feminino"_s, u"Masculino"_s}, .valores = {u"F"_s, u"M"_s}, .colunas = 2},
            {.rotulo = u"Estado Civil"_s, .campo = u"CODIGO_ESTADO_CIVIL"_s, .tipo = T::Codigo, .nome = u"edtEstadoCivil"_s,
             .largura = 60,
             .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_ESTADO_CIVIL \"Código\" FROM KORVA_RH.ESTADO_CIVIL"
                                    " WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                        .tabela = u"KORVA_RH.ESTADO_CIVIL"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_ESTADO_CIVIL"_s}},
            {.rotulo = u"CPF"_s, .campo = u"CPF"_s, .nome = u"edtCPF"_s, .largura = 130, .mascara = u"000\\.000\\.000\\-00;1;_"_s},
            {.rotulo = u"Entrega Certidão"_s, .campo = u"DATA_ENTREGA_CERTIDAO"_s, .tipo = T::Data, .nome = u"edtCertidao"_s,
             .mesmaLinha = true},
            {.rotulo = u"Atestado Frequência Escolar em"_s, .campo = u"DATA_FREQUENCIA_ESCOLAR"_s, .tipo = T::Data,
             .nome = u"edtFrequencia"_s},
            {.rotulo = u"Última Vacinação"_s, .campo = u"DATA_ULTIMA_VACINACAO"_s, .tipo = T::Data, .nome = u"edtVacinacao"_s,
             .mesmaLinha = true},
            {.rotulo = u"Depende Salário Família"_s, .campo = u"DEPENDE_SALARIO_FAMILIA"_s, .tipo = T::Marca,
             .nome = u"cbSalarioFamilia"_s, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Depende Imposto Renda"_s, .campo = u"DEPENDE_IMPOSTO_RENDA"_s, .tipo = T::Marca,
             .nome = u"cbImpostoRenda"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Depende Plano Saúde"_s, .campo = u"DEPENDE_PLANO_SAUDE"_s, .tipo = T::Marca, .nome = u"cbPlanoSaude"_s,
             .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        });
    if (auto* r = Campos->get<ui::DBRadioGroup>("rgParentesco")) r->OnClick = [this](QObject*) { parentesco(); };
    // The client area has its own layout: the rows join it.
    ClientLayout()->addLayout(Campos->layout());
    // The stretch takes up the spare height, which keeps the rows together at the top when the
    // dialog grows.
    ClientLayout()->addStretch(1);
    resize(720, 470);
}

// Closed here while the data source, the update object and the field rows still exist; the members
// are destroyed only after this body, the last declared first.
TF_Entidade2_Funcionario_Dependente::~TF_Entidade2_Funcionario_Dependente() { qryFuncDependente.Close(); }

// The employee is stored first because Insert calls novaLinha, which reads it. The dependant key
// is cleared to null, and in SQL a comparison with null is never true, so Open brings the columns
// but no row.
void TF_Entidade2_Funcionario_Dependente::PreparaDetalhe(qint64 cFunc, qint64, bool insere)
{
    funcionario_ = cFunc;
    qryFuncDependente.Close();
    qryFuncDependente.ParamByName(u"codigo_funcionario"_s).SetAsInteger(cFunc);
    qryFuncDependente.ParamByName(u"id_dependente"_s).Clear();
    qryFuncDependente.Open();
    if (insere) qryFuncDependente.Insert();
}

void TF_Entidade2_Funcionario_Dependente::PreparaDetalheAltera(qint64 cFunc, qint64 cDependente, bool edita, qint64)
{
    funcionario_ = cFunc;
    qryFuncDependente.Close();
    qryFuncDependente.ParamByName(u"codigo_funcionario"_s).SetAsInteger(cFunc);
    qryFuncDependente.ParamByName(u"id_dependente"_s).SetAsInteger(cDependente);
    qryFuncDependente.Open();
    // The coded fields are refreshed once the row has been read, so that they follow this
    // dependant and not what was shown before.
    for (const char* n : {"edtNacionalidade", "edtUF", "edtEstadoCivil"})
        if (CampoCodificado* c = Campos->codificado(QString::fromLatin1(n))) c->Atualiza();
    // If no such dependant exists for this employee the dataset stays empty and out of edit; no
    // new row is started in its place.
    if (edita && !qryFuncDependente.IsEmpty()) qryFuncDependente.Edit();
}

// The number is drawn when the row starts, not at the save, so the code can be seen while the form
// is being filled; a dialog that is cancelled leaves a gap in the sequence. The kinship must be
// set before the final call, which reads it to open or close the date fields.
void TF_Entidade2_Funcionario_Dependente::novaLinha()
{
    auto& q = qryFuncDependente;
    Campo(q, "CODIGO_FUNCIONARIO").SetAsInteger(funcionario_);
    Campo(q, "ID_DEPENDENTE").SetAsFloat(ProximoSequencial(u"korva_rh.sq_dependente"_s));
    Campo(q, "GRAU_PARENTESCO").SetAsString(u"1"_s);
    for (const char* c : {"DEPENDE_SALARIO_FAMILIA", "DEPENDE_IMPOSTO_RENDA", "DEPENDE_PLANO_SAUDE"}) Campo(q, c).SetAsInteger(0);
    Campo(q, "SEXO").SetAsString(u"F"_s);
    parentesco();
}

// The school-attendance and vaccination dates belong to children only.
void TF_Entidade2_Funcionario_Dependente::parentesco()
{
    auto& q = qryFuncDependente;
    // Without a row or a kinship to judge by, the dependant counts as a child and the dates stay
    // open. The closed query is tested first so that no field of it is read. With "1" or an empty
    // value filho is true; with "4" (Conjuge) it is false.
    const bool filho = !q.Active() || (q.IsEmpty() && !Editando(q)) || Campo(q, "GRAU_PARENTESCO").AsString() == u"1"_s ||
                       Valor(q, "GRAU_PARENTESCO").toString().isEmpty();
    for (const char* n : {"edtFrequencia", "edtVacinacao"}) {
        QWidget* w = Campos->controle(QString::fromLatin1(n));
        Habilita(w, filho);
    }
    // Fields can be changed only while the row is in edit. Choosing another kinship wipes both
    // dates at once, and going back to "Filho(a)" does not bring them back; a stored dependant who
    // is not a child loses them as soon as the dialog shows it in edit.
    if (!filho && Editando(q)) {
        Campo(q, "DATA_FREQUENCIA_ESCOLAR").Clear();
        Campo(q, "DATA_ULTIMA_VACINACAO").Clear();
    }
}

void TF_Entidade2_Funcionario_Dependente::FormShow()
{
    TF_DetalheProprio::FormShow();
    // A stored row gets its kinship from the query, with no click and no novaLinha, so the date
    // fields are set to match it here.
    parentesco();
}

bool TF_Entidade2_Funcionario_Dependente::GravaDependente()
{
    // No result of GravaLinha is looked at, so a refusal has to leave as an exception; the grid is
    // then not refreshed and true is not returned.
    GravaLinha(qryFuncDependente);
    dono_.AtualizaGridDependente(Campo(qryFuncDependente, "ID_DEPENDENTE").AsInteger());
    return true;
}

void TF_Entidade2_Funcionario_Dependente::B_GravaClick(QObject*) { clicaGrava(*this); }

// ---- company -----------------------------------------------------------------------------

TF_Entidade2_Funcionario_Empresa::TF_Entidade2_Funcionario_Empresa(QWidget* owner, DonoFuncionario& dono)
    : TF_DetalheProprio(owner, qryEmpresa), DS_Empresa(&qryEmpresa), dono_(dono)
{
    setObjectName(u"F_Entidade2_Funcionario_Empresa"_s);
    SetCaption(u"Detalhes Empresa"_s);
    qryEmpresa.SQL().SetText(u"SELECT SEQUENCIAL_FUNCIONARIO_EMPRESA, CODIGO_EMPRESA, CODIGO_FUNCIONARIO"
                             "  FROM KORVA_RH.FUNCIONARIO_EMPRESA"
                             " WHERE CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO"
                             "   AND SEQUENCIAL_FUNCIONARIO_EMPRESA = :SEQUENCIAL_FUNCIONARIO_EMPRESA"_s);
    qryEmpresa.SetCachedUpdates(true);
    qryEmpresa.SetUpdateObject(&updEmpresa);
    updEmpresa.InsertSQL().SetText(u"INSERT INTO KORVA_RH.FUNCIONARIO_EMPRESA (SEQUENCIAL_FUNCIONARIO_EMPRESA, CODIGO_EMPRESA,"
                                   " CODIGO_FUNCIONARIO)\nVALUES (:SEQUENCIAL_FUNCIONARIO_EMPRESA, :CODIGO_EMPRESA, :CODIGO_FUNCIONARIO)"_s);
    // The sequence number appears both in SET and, as its OLD_ value, in WHERE: GravaEmpresa gives
    // the row a new number before it is written, so the row has to be found by the former one.
    updEmpresa.ModifySQL().SetText(u"UPDATE KORVA_RH.FUNCIONARIO_EMPRESA SET SEQUENCIAL_FUNCIONARIO_EMPRESA = :SEQUENCIAL_FUNCIONARIO_EMPRESA,"
                                   " CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO\n"
                                   " WHERE SEQUENCIAL_FUNCIONARIO_EMPRESA = :OLD_SEQUENCIAL_FUNCIONARIO_EMPRESA"_s);
    updEmpresa.DeleteSQL().SetText(u"DELETE FROM KORVA_RH.FUNCIONARIO_EMPRESA"
                                   " WHERE SEQUENCIAL_FUNCIONARIO_EMPRESA = :OLD_SEQUENCIAL_FUNCIONARIO_EMPRESA"_s);
    // Only the employee is filled in when the row starts; its number waits until the save.
    qryEmpresa.OnNewRecord = [this](db::DataSet& q) { Campo(q, "CODIGO_FUNCIONARIO").SetAsInteger(funcionario_); };
    // Pairs the name of a database constraint with the text for the user. The name must stay equal
    // to the one in the database for the text to be found.
    MensagensRestricao = {{u"rh0586_0008"_s, u"Esta empresa já está cadastrada."_s}};
    B_Novo->setVisible(true);
    B_Novo->OnClick = [this](QObject*) { novo(*this, qryEmpresa, [this] { PreparaDetalhe(funcionario_, -1, true); }); };
    Campos = std::make_unique<LinhasCampos>(
        Client(), &DS_Empresa,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEmpresa"_s,
             .largura = 70,
             .codigo = {.pesquisa = u"SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_EMPRESA \"Código\" FROM KORVA_FIS.EMPRESA"
                                    " WHERE UPPER(RAZAO_SOCIAL) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                        .tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s}},
        });
    // The client area has its own layout: the rows join it.
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(480, 150);
}

TF_Entidade2_Funcionario_Empresa::~TF_Entidade2_Funcionario_Empresa() { qryEmpresa.Close(); }

void TF_Entidade2_Funcionario_Empresa::PreparaDetalhe(qint64 cFunc, qint64 cSeq, bool insere)
{
    funcionario_ = cFunc;
    qryEmpresa.Close();
    qryEmpresa.ParamByName(u"CODIGO_FUNCIONARIO"_s).SetAsInteger(cFunc);
    qryEmpresa.ParamByName(u"SEQUENCIAL_FUNCIONARIO_EMPRESA"_s).SetAsInteger(cSeq);
    qryEmpresa.Open();
    if (insere) qryEmpresa.Insert();
    // Refreshed after the insert, so that the field follows the new empty row and does not keep
    // the company of the row before it.
    if (CampoCodificado* c = Campos->codificado(u"edtEmpresa"_s)) c->Atualiza();
}

// The number is drawn at the save: if a try with 41 is refused, the next one takes 42 and 41 stays
// unused. The key is read back from the row after the write, so the opener's grid looks for the
// number really stored.
bool TF_Entidade2_Funcionario_Empresa::GravaEmpresa()
{
    // A new number at every call, also after a refused one.
    if (Editando(qryEmpresa))
        Campo(qryEmpresa, "SEQUENCIAL_FUNCIONARIO_EMPRESA").SetAsFloat(ProximoSequencial(u"KORVA_RH.SQ_FUNCIONARIO_EMPRESA"_s));
    GravaLinha(qryEmpresa);
    dono_.AtualizaGridEmpresa(Campo(qryEmpresa, "SEQUENCIAL_FUNCIONARIO_EMPRESA").AsInteger());
    return true;
}

void TF_Entidade2_Funcionario_Empresa::B_GravaClick(QObject*) { clicaGrava(*this); }

// ---- subordinate -------------------------------------------------------------------------

TF_Entidade2_Funcionario_Subordinado::TF_Entidade2_Funcionario_Subordinado(QWidget* owner, DonoFuncionario& dono)
    : TF_DetalheProprio(owner, qrySubordinado), DS_Subordinado(&qrySubordinado), dono_(dono)
{
    setObjectName(u"F_Entidade2_Funcionario_Subordinado"_s);
    SetCaption(u"Subordinado"_s);
    // Unlike the other two queries this one has no key of its own row as a parameter: it reads all
    // the employee's subordinates. The second join also asks that the subordinate's company be the
    // employee's own.
    qrySubordinado.SQL().SetText(u"SELECT S.CODIGO_FUNCIONARIO, S.CODIGO_SUBORDINADO, SU.NOME NOME_SUBORDINADO,"
                                 " SU.USERNAME USERNAME_SUBORDINADO, S.SEQUENCIAL_SUBORDINADO, S.APROVACAO_TITULO"
                                 "  FROM KORVA_RH.FUNCIONARIO_SUBORDINADO S"
                                 "  JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = S.CODIGO_FUNCIONARIO"
                                 "  JOIN KORVA_RH.FUNCIONARIO SU ON SU.CODIGO_FUNCIONARIO = S.CODIGO_SUBORDINADO"
                                 "   AND SU.CODIGO_EMPRESA = F.CODIGO_EMPRESA"
                                 " WHERE S.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ORDER BY S.SEQUENCIAL_SUBORDINADO"_s);
    qrySubordinado.SetCachedUpdates(true);
    qrySubordinado.SetUpdateObject(&updSubordinado);
    // COALESCE stores an approval left unset as 0, the same value as the unticked box.
    updSubordinado.InsertSQL().SetText(u"INSERT INTO KORVA_RH.FUNCIONARIO_SUBORDINADO (SEQUENCIAL_SUBORDINADO, CODIGO_FUNCIONARIO,"
                                       " CODIGO_SUBORDINADO, APROVACAO_TITULO)\nVALUES (:SEQUENCIAL_SUBORDINADO, :CODIGO_FUNCIONARIO,"
                                       " :CODIGO_SUBORDINADO, COALESCE(:APROVACAO_TITULO, 0))"_s);
    updSubordinado.ModifySQL().SetText(u"UPDATE KORVA_RH.FUNCIONARIO_SUBORDINADO SET SEQUENCIAL_SUBORDINADO = :SEQUENCIAL_SUBORDINADO,"
                                       " CODIGO_SUBORDINADO = :CODIGO_SUBORDINADO\n WHERE SEQUENCIAL_SUBORDINADO = :OLD_SEQUENCIAL_SUBORDINADO"
                                       " AND CODIGO_FUNCIONARIO = :OLD_CODIGO_FUNCIONARIO"_s);
    updSubordinado.DeleteSQL().SetText(u"DELETE FROM KORVA_RH.FUNCIONARIO_SUBORDINADO WHERE SEQUENCIAL_SUBORDINADO = :OLD_SEQUENCIAL_SUBORDINADO"
                                       " AND CODIGO_FUNCIONARIO = :OLD_CODIGO_FUNCIONARIO"_s);
    qrySubordinado.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "CODIGO_FUNCIONARIO").SetAsInteger(funcionario_);
        Campo(q, "APROVACAO_TITULO").SetAsInteger(0);
    };
    MensagensRestricao = {{u"rh0487_0001"_s, u"Este subordinado já está cadastrado."_s}};
    B_Novo->setVisible(true);
    // The query already holds this employee's rows, so the next subordinate is inserted into the
    // open dataset without reading it again.
    B_Novo->OnClick = [this](QObject*) { novo(*this, qrySubordinado, [this] { qrySubordinado.Insert(); }); };
    Campos = std::make_unique<LinhasCampos>(
        Client(), &DS_Subordinado,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Subordinado"_s, .campo = u"CODIGO_SUBORDINADO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtSubordinado"_s,
             .largura = 90, .tamanho = 10,
             .codigo = {.pesquisa = u"SELECT F.NOME \"Nome\", F.CODIGO_FUNCIONARIO \"Código\", F.CODIGO_EMPRESA \"Empresa\""
                                    "  FROM KORVA_RH.FUNCIONARIO F"
                                    " WHERE EXISTS (SELECT 1 FROM KORVA_RH.FUNCIONARIO_EMPRESA FE WHERE FE.CODIGO_EMPRESA = F.CODIGO_EMPRESA)"
                                    "   AND UPPER(F.NOME) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                        // The name of the connected company's staff row only; another stays unnamed but may be saved.
                        .busca = [](const QVariant& codigo) {
                            // The current company is asked for at each lookup, not once when the
                            // dialog is built. It goes into the condition as a number, so the text
                            // can hold only digits and a sign.
                            return RetornaCampo(u"KORVA_RH.FUNCIONARIO"_s, u"NOME"_s, u"CODIGO_FUNCIONARIO"_s,
                                                u"CODIGO_EMPRESA = %1"_s.arg(EmpresaAtual().toLongLong()), codigo)
                                .toString();
                        }}},
            {.rotulo = u"Aprovação Financeiro"_s, .campo = u"APROVACAO_TITULO"_s, .tipo = TipoCampo::Marca,
             .nome = u"cbAprovacaoTitulo"_s, .valores = {u"1"_s, u"0"_s}},
        });
    // The client area has its own layout: the rows join it.
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(480, 170);
}

TF_Entidade2_Funcionario_Subordinado::~TF_Entidade2_Funcionario_Subordinado() { qrySubordinado.Close(); }

// Without insere the dialog stands on the first subordinate in SEQUENCIAL_SUBORDINADO order, not
// in edit. With it, the new row takes its employee from funcionario_, set above the Insert for
// that reason.
void TF_Entidade2_Funcionario_Subordinado::PreparaDetalhe(qint64 cFunc, bool insere)
{
    funcionario_ = cFunc;
    qrySubordinado.Close();
    qrySubordinado.ParamByName(u"CODIGO_FUNCIONARIO"_s).SetAsInteger(cFunc);
    qrySubordinado.Open();
    if (insere) qrySubordinado.Insert();
}

void TF_Entidade2_Funcionario_Subordinado::FormShow()
{
    TF_DetalheProprio::FormShow();
    if (Editando(qrySubordinado)) Campo(qrySubordinado, "APROVACAO_TITULO").SetAsInteger(0);
}

bool TF_Entidade2_Funcionario_Subordinado::GravaSubordinado()
{
    // As with the further company, the number is drawn only for a row in edit and at each try, so
    // a refused save uses one up.
    if (Editando(qrySubordinado))
        Campo(qrySubordinado, "SEQUENCIAL_SUBORDINADO").SetAsFloat(ProximoSequencial(u"KORVA_RH.SQ_SUBORDINADO"_s));
    GravaLinha(qrySubordinado);
    dono_.AtualizaGridSubordinados(Campo(qrySubordinado, "SEQUENCIAL_SUBORDINADO").AsInteger());
    return true;
}

void TF_Entidade2_Funcionario_Subordinado::B_GravaClick(QObject*) { clicaGrava(*this); }

} // namespace korva::partners
