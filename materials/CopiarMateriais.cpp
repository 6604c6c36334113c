/*
 * Copies a record to a new code by reading each table's columns from the catalogue and running an
 * INSERT ... SELECT over them. Leaving the origin edit checks it and proposes a free code; the
 * confirming button checks both codes again, opens the transaction and calls copia, which commits
 * or throws into the button's rollback. vSQ_Material carries the new code between edits, button
 * and copia, geraNumero tells whether the next exit may draw another, and vChamou decides which
 * tables the origin is looked up in.
 */
#include "materials/CopiarMateriais.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "integration/Webhooks.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

// Cleared by both FormClose and the destructor, so it does not outlive the screen it points to.
TF_Copiar_Materiais* F_Copiar_Materiais = nullptr;

namespace {

// Compared exactly with the catalogue's names, hence the lower case in which PostgreSQL keeps
// unquoted identifiers.
const QStringList kAuditoria = {u"data_criacao"_s, u"usuario_criacao"_s, u"data_alteracao"_s, u"usuario_alteracao"_s};

// The columns of a table as the catalogue has them now, so that columns added
// later are copied too.
QStringList colunas(const QString& esquema, const QString& tabela)
{
    // The names are compared as text, so schema and table must be passed in lower case too. An
    // unknown table gives an empty list, not an error here.
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"SELECT column_name FROM information_schema.columns WHERE table_schema = :esquema"
                    " AND table_name = :tabela ORDER BY ordinal_position"_s);
    q.ParamByName(u"esquema"_s).SetAsString(esquema);
    q.ParamByName(u"tabela"_s).SetAsString(tabela);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) r << q.Fields(0).AsString();
    return r;
}

// INSERT INTO tabela (...) SELECT ... FROM tabela WHERE chave = :ORIGEM, the
// given columns taking new values and the audit columns left to the triggers.
void copiaLinhas(const QString& esquema, const QString& tabela, const QString& filtro,
                 const QList<QPair<QString, QString>>& novos, const QVariantMap& params)
{
    // Column names and expressions are built in step, so position n of one list belongs to
    // position n of the other. A column absent from `novos` selects itself and keeps its value;
    // one present selects the given expression, so codigo_material becomes CAST(:NOVO AS bigint).
    // A nextval expression is evaluated for each row, giving every copied row its own key. When
    // the filter matches nothing, nothing is inserted and no error is raised, so an origin without
    // rows in a table needs no special case.
    QStringList cols, vals;
    for (const QString& c : colunas(esquema, tabela)) {
        if (kAuditoria.contains(c)) continue;
        cols << c;
        QString v = c;
        for (const auto& n : novos)
            if (n.first == c) v = n.second;
        vals << v;
    }
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"INSERT INTO "_s + esquema + u'.' + tabela + u" ("_s + cols.join(u", "_s) + u")\nSELECT "_s +
                    vals.join(u", "_s) + u"\n  FROM "_s + esquema + u'.' + tabela + u"\n WHERE "_s + filtro);
    // Callers pass one map for several tables, and a given statement may not use all of it: a
    // child of the product has no :MATERIAL, for example. FindParam lets such entries be skipped.
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (auto* p = q.ParamsList().FindParam(it.key())) p->SetValue(it.value());
    }
    q.ExecSQL();
}

// Returns the first column of the first row. No row gives an invalid QVariant, while an SQL null
// comes from a row that exists, so callers that care test both isValid and isNull.
QVariant valor(const QString& sql, const QVariantMap& params)
{
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// Meant for COUNT queries: a missing or null result converts to 0 and reads as false.
bool existe(const QString& sql, const QVariantMap& params) { return valor(sql, params).toLongLong() > 0; }

} // namespace

// vNomeTela does three jobs: it is the caption, the word put into the messages and, through letra,
// the kind of record copied. An empty name is refused before any control is built.
TF_Copiar_Materiais::TF_Copiar_Materiais(QWidget* owner, const QString& vNomeTela)
    : TFilter5(owner), Q_DescricaoMaterial(u"Data_Base"_s)
{
    if (vNomeTela.isEmpty()) throw platform::Error(u"vNomeTela: Parâmetro deve ser informado."_s);
    setObjectName(u"F_Copiar_Materiais"_s);
    vChamou = vNomeTela;
    SetCaption(u"Copiar "_s + vNomeTela);
    geraNumero = true;
    Q_DescricaoMaterial.Name = u"Q_DescricaoMaterial"_s;
    // Only one half of the UNION can answer for a given letter: the first accepts just M and S,
    // the second just P, with a product of null TIPO counted as P. The codes are compared as text
    // because a product code need not be a number.
    Q_DescricaoMaterial.SQL().SetText(
        u"SELECT CAST(M.CODIGO_MATERIAL AS VARCHAR(10)) \"Código\", M.NOME DESCRICAO, M.CODIGO_UNIDADE_MEDIDA \"Unidade\"\n"
        "  FROM KORVA_MAT.MATERIAL M\n"
        " WHERE M.TIPO_MATERIAL = :TIPO_MATERIAL AND CAST(M.CODIGO_MATERIAL AS varchar) = :CODIGO_MATERIAL\n"
        "   AND M.TIPO_MATERIAL IN ('M', 'S')\n"
        "UNION\n"
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA\n"
        "  FROM KORVA_VEN.PRODUTO P\n"
        " WHERE NVL(P.TIPO, 'P') = :TIPO_MATERIAL AND P.CODIGO_PRODUTO = :CODIGO_MATERIAL AND NVL(P.TIPO, 'P') = 'P'"_s);

    auto* g = new QGridLayout;
    edt_CodigoOrigem = new ui::Edit(Client());
    edt_CodigoOrigem->setObjectName(u"edt_CodigoOrigem"_s);
    // The search button every coded field has: one fixed size, whatever the description beside it.
    b_CodigoOrigem = framework::BotaoPesquisa(Client(), u"b_CodigoOrigem"_s, u"F3 Pesquisa"_s, u"localiza"_s);
    txt_DescricaoOrigem = new ui::Label(QString(), Client());
    txt_DescricaoOrigem->setObjectName(u"txt_DescricaoOrigem"_s);
    txt_DescricaoOrigem->setMinimumWidth(300);
    edt_NovoCodigo = new ui::NumericEdit(Client(), 0);
    edt_NovoCodigo->setObjectName(u"edt_NovoCodigo"_s);
    // The search button and the description follow the origin's edit closely.
    auto* linhaOrigem = new QHBoxLayout;
    linhaOrigem->addWidget(edt_CodigoOrigem);
    linhaOrigem->addWidget(b_CodigoOrigem);
    linhaOrigem->addWidget(txt_DescricaoOrigem, 1);
    g->addWidget(framework::Rotulo(Client(), u"Código Origem"_s, edt_CodigoOrigem), 0, 0);
    g->addLayout(linhaOrigem, 0, 1, 1, 2);
    g->addWidget(framework::Rotulo(Client(), u"Novo Código"_s, edt_NovoCodigo), 1, 0);
    g->addWidget(edt_NovoCodigo, 1, 1);
    g->setColumnStretch(2, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    b_CodigoOrigem->OnClick = [this](QObject* s) { b_CodigoOrigemClick(s); };
    // The method has already shown its message when it returns false; Abort then breaks off the
    // exit event.
    edt_CodigoOrigem->OnExit = [this](QObject*) {
        if (!edt_CodigoOrigemExit()) throw platform::Abort();
    };
    edt_NovoCodigo->OnExit = [this](QObject*) { edt_NovoCodigoExit(); };
    resize(820, 160);
}

// Covers a screen deleted without being closed, as when its owner goes. The comparison keeps it
// from clearing a pointer that already refers to another instance.
TF_Copiar_Materiais::~TF_Copiar_Materiais()
{
    if (F_Copiar_Materiais == this) F_Copiar_Materiais = nullptr;
}

void TF_Copiar_Materiais::FormClose(ui::CloseAction& action)
{
    TFilter5::FormClose(action);
    // Free hands the form over for deletion once closed, so the global pointer is dropped at once
    // and not left until the destructor runs.
    action = ui::CloseAction::Free;
    if (F_Copiar_Materiais == this) F_Copiar_Materiais = nullptr;
}

void TF_Copiar_Materiais::FormKeyPress(int& key)
{
    if (key == Qt::Key_F3 && ActiveControl() == edt_CodigoOrigem) {
        // Zeroing the key marks it as used. In other controls F3 goes on to the base class.
        key = 0;
        b_CodigoOrigem->Click();
        return;
    }
    TFilter5::FormKeyPress(key);
}

// Any name other than "Material" and "Serviço" is treated as a product. The letter is also the
// TIPO_MATERIAL value used in the queries.
QString TF_Copiar_Materiais::letra() const
{
    if (vChamou == u"Material"_s) return u"M"_s;
    if (vChamou == u"Serviço"_s) return u"S"_s;
    return u"P"_s;
}

void TF_Copiar_Materiais::b_CodigoOrigemClick(QObject*)
{
    edt_CodigoOrigem->setFocus(Qt::OtherFocusReason);
    // The kind letter comes from the fixed choice above, never from the user.
    const QString l = u'\'' + letra() + u'\'';
    const QVariant codigo = framework::PesquisaCodigo5(
        u"SELECT CAST(CODIGO_MATERIAL AS VARCHAR(10)) \"Código\", NOME \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Unidade\"\n"
        "  FROM KORVA_MAT.MATERIAL WHERE TIPO_MATERIAL = "_s + l + u" AND TIPO_MATERIAL IN ('M', 'S')\n"
        "UNION\n"
        "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Unidade\"\n"
        "  FROM KORVA_VEN.PRODUTO WHERE NVL(TIPO, 'P') = "_s + l + u" AND NVL(TIPO, 'P') = 'P'"_s,
        1, 2, framework::Operador::Finalizado);
    if (codigo.isValid() && !codigo.isNull()) edt_CodigoOrigem->SetText(codigo.toString());
    // Called directly so that the description and the proposed code follow the choice at once.
    // After a cancelled search the text is unchanged and is simply checked again.
    edt_CodigoOrigemExit();
}

// The origin's material: for "Produto" the product's, else the code itself.
double TF_Copiar_Materiais::materialOrigem()
{
    // Zero stands for "no valid origin" throughout. For M and S the text must be a whole positive
    // number of a material of that kind: "12a" fails the conversion, and a service's code typed on
    // the "Material" screen fails the type test. For P a missing product gives an invalid value,
    // which converts to 0.
    const QString origem = edt_CodigoOrigem->Text().trimmed();
    if (origem.isEmpty()) return 0;
    if (letra() == u"P"_s)
        return valor(u"SELECT CODIGO_MATERIAL FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo"_s, {{u"codigo"_s, origem}})
            .toDouble();
    bool ok = false;
    const qlonglong n = origem.toLongLong(&ok);
    return ok && n > 0 && existe(u"SELECT COUNT(*) FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = CAST(:codigo AS bigint)"
                                 " AND TIPO_MATERIAL = :tipo"_s,
                                 {{u"codigo"_s, n}, {u"tipo"_s, letra()}})
               ? double(n)
               : 0;
}

bool TF_Copiar_Materiais::edt_CodigoOrigemExit()
{
    const QString origem = edt_CodigoOrigem->Text().trimmed();
    Q_DescricaoMaterial.Close();
    Q_DescricaoMaterial.ParamByName(u"TIPO_MATERIAL"_s).SetAsString(letra());
    Q_DescricaoMaterial.ParamByName(u"CODIGO_MATERIAL"_s).SetAsString(origem);
    Q_DescricaoMaterial.Open();
    txt_DescricaoOrigem->SetCaption(Q_DescricaoMaterial.IsEmpty() ? QString()
                                                                 : Q_DescricaoMaterial.FieldByName(u"DESCRICAO"_s).AsString());
    // An empty origin or "0" passes without a message, so the user can leave the field before
    // choosing. The confirming button is what insists on a real origin.
    const bool vazio = origem.isEmpty() || origem == u"0"_s;
    if (!Q_DescricaoMaterial.IsEmpty() || vazio) {
        // After the first draw geraNumero is false, so returning to the origin does not overwrite
        // a code the user typed. A new code of zero or less is replaced in any case.
        if (edt_NovoCodigo->Value() <= 0 || geraNumero) {
            // The first code that neither a material nor a product holds.
            double codigo = 0;
            do {
                // The sequence can lag behind codes typed by hand. If it gives 501 and a product
                // already has the code "501", the loop asks for the next number. Products are
                // checked as well because the new code is also used as the product's code.
                codigo = framework::ProximoSequencial(u"KORVA_MAT.SQ_CODIGO_MATERIAL"_s);
            } while (existe(u"SELECT (SELECT COUNT(*) FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = CAST(:c AS bigint))"
                            " + (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = CAST(CAST(:c AS bigint) AS varchar))"_s,
                            {{u"c"_s, codigo}}));
            vSQ_Material = codigo;
            edt_NovoCodigo->SetValue(codigo);
            geraNumero = false;
        }
        return true;
    }
    ui::Dialogs::MessageBox(vChamou + u" não cadastrado."_s, u".:: Informação ::."_s, ui::MB_ICONINFORMATION);
    // Resetting to "0" makes the next exit pass the empty-origin test above, so the message does
    // not repeat for the same wrong code.
    edt_CodigoOrigem->SetText(u"0"_s);
    return false;
}

void TF_Copiar_Materiais::edt_NovoCodigoExit() { vSQ_Material = edt_NovoCodigo->Value(); }

void TF_Copiar_Materiais::SpeedButton1Click(QObject*) { Close(); }

void TF_Copiar_Materiais::SpeedButton2Click(QObject*)
{
    SelectNext();
    if (ActiveControl() == edt_NovoCodigo || ActiveControl() == edt_CodigoOrigem) SetActiveControl(nullptr);
    // Read again from the edit, so the copy uses the number on the screen and not one left from an
    // earlier exit.
    vSQ_Material = edt_NovoCodigo->Value();
    const QString origem = edt_CodigoOrigem->Text().trimmed();
    if (origem.isEmpty() || origem == u"0"_s) {
        ui::Dialogs::MessageBox(u"Operação não realizada!\rCadastro de origem deve ser informado."_s, u".:: Adivertência ::."_s,
                                ui::MB_ICONWARNING);
        return;
    }
    // The user may have typed a code in place of the proposed one, so the test made when drawing
    // it is repeated here against both tables.
    const QVariantMap novo{{u"c"_s, vSQ_Material}};
    if (existe(u"SELECT COUNT(*) FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = CAST(:c AS bigint)"_s, novo) ||
        (existe(u"SELECT COUNT(*) FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = CAST(CAST(:c AS bigint) AS varchar)"_s, novo)))
        throw platform::Error(u"Código digitado já existe."_s);
    if (materialOrigem() <= 0) {
        ui::Dialogs::MessageBox(u"O código de origem informado não é "_s + vChamou + u" válido."_s, u".:: Informação ::."_s,
                                ui::MB_ICONINFORMATION);
        return;
    }
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    // A transaction is started only when none is active; otherwise the inserts run in the one
    // already open.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        copia();
    } catch (const platform::Abort&) {
        // Abort means copia has already told the user why, so the rollback is silent.
        // InTransaction is asked first because the exception may arrive after the transaction has
        // ended.
        if (base.InTransaction()) base.Rollback();
        return;
    } catch (const std::exception& e) {
        if (base.InTransaction()) base.Rollback();
        // Only platform::Error carries an SQL state and a ready message; other exceptions are
        // shown through what(). State 23505 is PostgreSQL's unique violation.
        const auto* err = dynamic_cast<const platform::Error*>(&e);
        // Another session took the code between the check and the insert.
        if (err && err->sqlState() == u"23505"_s) throw platform::Error(u"Código digitado já existe."_s);
        ui::Dialogs::MessageBox(u"Problemas ao Copiar "_s + vChamou + u"\r"_s +
                                    (err ? err->message() : QString::fromUtf8(e.what())),
                                u".:: Erro ::."_s, ui::MB_ICONERROR);
        return;
    }
}

QString ConversaoPadraoACadastrar(const QString& codigoMaterial)
{
    return u"ATENÇÃO: as conversões de unidade não são copiadas. Antes de gravar o material "_s + codigoMaterial +
           u" no cadastro, informe a sua conversão de unidade padrão (aba \"Compra\")."_s;
}

// Runs inside the transaction opened by the button and reports failure only by throwing. The
// layout test comes before the first insert, the material before the rows that refer to it, and
// the product before its own children, so each copied row points to one already there.
void TF_Copiar_Materiais::copia()
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    const double material = materialOrigem();
    const double novo = vSQ_Material;
    const QString codigoNovo = QString::number(qlonglong(novo));
    const QVariantMap params{{u"ORIGEM"_s, material}, {u"NOVO"_s, novo}};
    if (letra() == u"P"_s) {
        // Applies to products only. Finding a row means the layout of the product's material has
        // ATIVO = 0; a material without a layout drops out of the join and passes.
        const QVariant inativo = valor(
            u"SELECT M.ID_LAYOUT_EXP FROM KORVA_VEN.PRODUTO P JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
            "  JOIN KORVA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"
            " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND L.ATIVO = 0"_s,
            {{u"CODIGO_PRODUTO"_s, edt_CodigoOrigem->Text().trimmed()}});
        if (inativo.isValid() && !inativo.isNull()) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: O Layout ("_s + inativo.toString() +
                                        u") parametrizado nos Parâmetros Materiais, encontra-se \"Inativo\", alterar o Layout no "
                                        "cadastro de Parâmetros! "_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            if (edt_CodigoOrigem->isEnabled()) edt_CodigoOrigem->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
    }
    const QString chaveMaterial = u"codigo_material = CAST(:ORIGEM AS bigint)"_s;
    const QString novoMaterial = u"CAST(:NOVO AS bigint)"_s;
    // From here to the product, :ORIGEM and :NOVO are material codes. Tables with a key of their
    // own also need a nextval, or the copied row would repeat the original key.
    copiaLinhas(u"korva_mat"_s, u"material"_s, chaveMaterial, {{u"codigo_material"_s, novoMaterial}}, params);
    copiaLinhas(u"korva_mat"_s, u"unidade_equivalente"_s, chaveMaterial,
                {{u"id_unidade_equivalente"_s, u"nextval('korva_mat.sq_unidade_equivalente')"_s},
                 {u"codigo_material"_s, novoMaterial}},
                params);
    copiaLinhas(u"korva_mat"_s, u"estoque"_s, chaveMaterial, {{u"codigo_material"_s, novoMaterial}}, params);
    copiaLinhas(u"korva_mat"_s, u"observacao_material"_s, chaveMaterial,
                {{u"id_observacao_material"_s, u"nextval('korva_mat.sq_observacao_material')"_s},
                 {u"codigo_material"_s, novoMaterial}},
                params);

    // The product: for "Produto" the one typed, else the material's first (lowest sequence).
    const QVariant produto =
        letra() == u"P"_s
            ? valor(u"SELECT SEQUENCIAL_PRODUTO FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo"_s,
                    {{u"codigo"_s, edt_CodigoOrigem->Text().trimmed()}})
            : valor(u"SELECT MIN(SEQUENCIAL_PRODUTO) FROM KORVA_VEN.PRODUTO WHERE CODIGO_MATERIAL = CAST(:ORIGEM AS bigint)"_s,
                    {{u"ORIGEM"_s, material}});
    // MIN always returns a row, null when the material has no product, hence the isNull test. In
    // that case the copy ends with the material's own tables.
    if (produto.isValid() && !produto.isNull()) {
        const double sequencial = framework::ProximoSequencial(u"KORVA_VEN.SQ_PRODUTO"_s);
        // In this map :ORIGEM and :NOVO change meaning: they are now product sequence numbers, and
        // the new material code travels as :MATERIAL. For a new code of 1250, the product gets
        // code "1250", barcode "1250" and material 1250, but its sequencial_produto comes from a
        // separate sequence.
        const QVariantMap p{{u"ORIGEM"_s, produto}, {u"NOVO"_s, sequencial}, {u"MATERIAL"_s, novo}, {u"CODIGO"_s, codigoNovo}};
        const QString chaveProduto = u"sequencial_produto = CAST(:ORIGEM AS bigint)"_s;
        copiaLinhas(u"korva_ven"_s, u"produto"_s, chaveProduto,
                    {{u"sequencial_produto"_s, u"CAST(:NOVO AS bigint)"_s},
                     {u"codigo_produto"_s, u"CAST(:CODIGO AS varchar)"_s},
                     {u"codigo_material"_s, u"CAST(:MATERIAL AS bigint)"_s},
                     {u"codigo_barra"_s, u"CAST(:CODIGO AS varchar)"_s}},
                    p);
        // Each entry names a table of korva_ven, its key column and the sequence that feeds the
        // key. The loop filters and rewrites sequencial_produto, so a table added here must have
        // that column, with its names in lower case.
        const struct {
            const char* tabela;
            const char* chave;
            const char* sequencia;
        } filhos[] = {
            {"composicao", "sequencial_composicao", "sq_composicao"},
            {"composicao_rastreabilidade", "id_composicao_rastreabilidade", "sq_composicao_rastreabilidade"},
            {"grupo_produto", "id_grupo_produto", "sq_grupo_produto"},
            {"produto_pcp", "id_produto_pcp", "sq_produto_pcp"},
            {"composicao_certificado", "id_composicao_certificado", "sq_composicao_certificado"},
            {"tabela_nutricional", "id_tabela_nutricional", "sq_tabela_nutricional"},
            {"produto_similar_pallet", "id_produto_similar_pallet", "sq_produto_similar_pallet"},
            {"cota_venda_produto", "id_cota_venda_produto", "sq_cota_venda_produto"},
        };
        for (const auto& f : filhos)
            copiaLinhas(u"korva_ven"_s, QString::fromLatin1(f.tabela), chaveProduto,
                        {{QString::fromLatin1(f.chave), u"nextval('korva_ven."_s + QString::fromLatin1(f.sequencia) + u"')"_s},
                         {u"sequencial_produto"_s, u"CAST(:NOVO AS bigint)"_s}},
                        p);
    }
    QString mensagem = u"Operação concluída com sucesso! \rNovo "_s + vChamou + u" cadastrado."_s;
    if (letra() != u"S"_s)
        integration::EnviaWebHook(u"Produtos"_s,
                                  [&] { return integration::TProdutos().Post_Produto(codigoNovo, u"I"_s, u"N"_s); });
    // The code just used is taken, so the next exit from the origin may draw a new one for another
    // copy.
    geraNumero = true;
    if (base.InTransaction()) base.Commit();
    // Shown after the commit, so the transaction is not held open while the user reads the
    // message.
    ui::Dialogs::MessageBox(mensagem, u".:: Informação ::."_s, ui::MB_ICONINFORMATION);
    // The copy takes no unit conversion, and the material form saves none
    // without its default: the buyer hears it now, not at his first save.
    if (!valor(u"SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = CAST(:NOVO AS bigint) AND UNIDADE_DEFAULT = 1"_s,
               {{u"NOVO"_s, novo}})
             .isValid())
        ui::Dialogs::MessageBox(ConversaoPadraoACadastrar(codigoNovo), u".:: Informação ::."_s, ui::MB_ICONINFORMATION);
}

} // namespace korva::materials
