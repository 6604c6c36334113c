/*
 * Builds two register lists and their record forms on the shared list base, which runs the
 * opening, saving and deleting. Each list passes its SELECT and grid columns to the base
 * constructor, sets its write statements with Comandos and fills a new row's code in AfterInsert.
 * The record form is bound to the list's own data source, so its controls edit the current row of
 * the list's query directly. Identifications also keep their displayed SIM/NÃO texts in step with
 * the 1/0 flags before a row is posted.
 */
#include "materials/MarcaIdentificacao.h"

#include "framework/Tela.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

TF_Marca::TF_Marca(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Marca"_s, u"Marcas"_s, u"Q_Marca"_s, u"UpdateSQL1"_s, u"DS_Marca"_s},
                       u"SELECT V.CODIGO_MARCA, V.DESCRICAO\n"
                        "  FROM KORVA_MAT.V_MARCA V\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY V.CODIGO_MARCA"_s,
                       {{u"CODIGO_MARCA"_s, u"Marca"_s, 80}, {u"DESCRICAO"_s, u"Descrição"_s, 380}})
{
    // The OLD_ parameter carries the code as it was read, so a row whose code the user changes
    // from 7 to 9 is still found by 7.
    Comandos(u"insert into KORVA_MAT.MARCA (CODIGO_MARCA, DESCRICAO) values (:CODIGO_MARCA, :DESCRICAO)"_s,
             u"update KORVA_MAT.MARCA set CODIGO_MARCA = :CODIGO_MARCA, DESCRICAO = :DESCRICAO\n"
              " where CODIGO_MARCA = :OLD_CODIGO_MARCA"_s,
             u"delete from KORVA_MAT.MARCA where CODIGO_MARCA = :OLD_CODIGO_MARCA"_s);
    // The code is read when the row is inserted, not reserved: of two users
    // adding a brand at once, the second save is refused by the key.
    Q_Marca.AfterInsert = [](DataSet& q) {
        // NVL covers the empty table: with no rows the maximum is null, counts as 0 and the first
        // brand gets 1; with 41 as the highest code the new row gets 42. The code of a deleted
        // highest brand is therefore given out again.
        db::Query maior;
        maior.SQL().SetText(u"SELECT NVL(MAX(CODIGO_MARCA),0) CODIGO FROM KORVA_MAT.Marca "_s);
        maior.Open();
        Campo(q, "CODIGO_MARCA").SetAsInteger(Campo(maior, "CODIGO").AsInteger() + 1);
    };
}

TF_DetailGrid2* TF_Marca::criaDetalhe() { return ui::Form::Create<TF_Marca_Detalhe>(*this); }

TF_Marca_Detalhe::TF_Marca_Detalhe(TF_Marca& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_Marca_Detalhe"_s);
    SetCaption(u"Detalhes Marca"_s);
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.Fonte, std::initializer_list<CampoTela>{
        {.rotulo = u"Marca"_s, .campo = u"CODIGO_MARCA"_s, .nome = u"DBEdit1"_s, .largura = 90},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 60},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // Found by the control name given in the table above, so a renamed DBEdit1 has to change here
    // too.
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(480, 160);
}

TF_Identificacao::TF_Identificacao(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Identificacao"_s, u"Identificação"_s, u"Q_Identificacao"_s, u"UpdateSQL1"_s, u"DS_Identificacao"_s},
                       u"SELECT I.CODIGO_IDENTIFICACAO, I.DESCRICAO, I.COMPRA, I.CONFIRMA, I.GERA_SOLICITACAO_AUTOMATICA,\n"
                        "       DECODE(I.COMPRA, 1, 'SIM', 'NÃO') EFETUAR_COMPRA,\n"
                        "       DECODE(I.CONFIRMA, 1, 'SIM', 'NÃO') CONFIRMAR_USUARIO\n"
                        "  FROM KORVA_MAT.IDENTIFICACAO I\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY I.CODIGO_IDENTIFICACAO"_s,
                       {{u"CODIGO_IDENTIFICACAO"_s, u"Código"_s, 70},
                        {u"DESCRICAO"_s, u"Descrição"_s, 280},
                        {u"EFETUAR_COMPRA"_s, u"Efetuar Compra"_s, 110},
                        {u"CONFIRMAR_USUARIO"_s, u"Necessita Aprovação Solicitação Compra"_s, 240}})
{
    // EFETUAR_COMPRA and CONFIRMAR_USUARIO are absent because DECODE computes them in the SELECT;
    // the table holds the flags alone.
    Comandos(u"insert into KORVA_MAT.IDENTIFICACAO (CODIGO_IDENTIFICACAO, DESCRICAO, COMPRA, CONFIRMA, GERA_SOLICITACAO_AUTOMATICA)\n"
              "values (:CODIGO_IDENTIFICACAO, :DESCRICAO, :COMPRA, :CONFIRMA, :GERA_SOLICITACAO_AUTOMATICA)"_s,
             u"update KORVA_MAT.IDENTIFICACAO\n"
              "   set CODIGO_IDENTIFICACAO = :CODIGO_IDENTIFICACAO, DESCRICAO = :DESCRICAO, COMPRA = :COMPRA,\n"
              "       CONFIRMA = :CONFIRMA, GERA_SOLICITACAO_AUTOMATICA = :GERA_SOLICITACAO_AUTOMATICA\n"
              " where CODIGO_IDENTIFICACAO = :OLD_CODIGO_IDENTIFICACAO"_s,
             u"delete from KORVA_MAT.IDENTIFICACAO where CODIGO_IDENTIFICACAO = :OLD_CODIGO_IDENTIFICACAO"_s);
    Q_Identificacao.AfterInsert = [](DataSet& q) {
        db::Query ultima;
        ultima.SQL().SetText(u" select korva_mat.ultima_identificacao() result from dual "_s);
        ultima.Open();
        // With no row returned the code stays as the insert left it.
        if (!ultima.IsEmpty()) Campo(q, "CODIGO_IDENTIFICACAO").SetValue(Valor(ultima, "result"));
        // The three flags start at 0, not null, so that BeforePost finds a value it can turn into
        // NÃO for the two that have a text.
        for (const char* c : {"COMPRA", "CONFIRMA", "GERA_SOLICITACAO_AUTOMATICA"}) Campo(q, c).SetAsInteger(0);
    };
    // The grid shows the saved choice without a new read.
    Q_Identificacao.BeforePost = [](DataSet& q) {
        // Copies one flag to its text column: 1 gives SIM and 0 gives NÃO, the same words as
        // DECODE in the list's SELECT. Null or another value leaves the text as it was.
        auto texto = [&q](const char* marca, const char* coluna) {
            const QString v = Campo(q, marca).AsString();
            if (v == u"0"_s) Campo(q, coluna).SetAsString(u"NÃO"_s);
            else if (v == u"1"_s) Campo(q, coluna).SetAsString(u"SIM"_s);
        };
        texto("COMPRA", "EFETUAR_COMPRA");
        texto("CONFIRMA", "CONFIRMAR_USUARIO");
    };
}

TF_DetailGrid2* TF_Identificacao::criaDetalhe() { return ui::Form::Create<TF_Identificacao_Detalhe>(*this); }

TF_Identificacao_Detalhe::TF_Identificacao_Detalhe(TF_Identificacao& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_Identificacao_Detalhe"_s);
    SetCaption(u"Detalhe Identificação"_s);
    // The check boxes use the same 1 and 0 that DECODE and BeforePost test.
    const QStringList umZero{u"1"_s, u"0"_s};
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.Fonte, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"CODIGO_IDENTIFICACAO"_s, .nome = u"DBEdit1"_s, .largura = 90},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 60},
        {.rotulo = u"Efetuar Compra"_s, .campo = u"COMPRA"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s, .valores = umZero},
        {.rotulo = u"Necessita Aprovação Solicitação Compra"_s, .campo = u"CONFIRMA"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox2"_s, .valores = umZero},
        {.rotulo = u"Gerar Solicitação de compra automática"_s, .campo = u"GERA_SOLICITACAO_AUTOMATICA"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCheckBox3"_s, .valores = umZero},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(480, 220);
}

} // namespace korva::materials
