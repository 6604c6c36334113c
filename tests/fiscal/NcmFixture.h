/*
 * Seeds the reference rows that fiscal screens look up and gives tests a way to add
 * classifications of their own. The base SetUp must run first, because the seed script writes into
 * schemas that must already exist. The script runs once for each test, then the test adds its own
 * rows through the insert helper, where arguments left empty become SQL nulls.
 */
#pragma once

// The fiscal classification screens on a fresh database: situations of each
// kind, natures, an observation, CEST rules, states, CFOPs, and helpers.
#include "tests/materials/MateriaisFixture.h"

namespace korva::test {

// Adjacent literals join into one script, so each insert carries its own semicolon. Order matters
// to a reader as well: the natures name situations '06' and '07', and the CEST links name ids 1
// and 2, all inserted earlier.
inline const char* const kCadastrosFiscais =
    "insert into korva_fis.situacao_tributaria_ipi values ('50', 'Saída Tributada', 1, 0), ('51', 'Tributada Alíquota Zero', 1, 1),"
    " ('52', 'Saída Isenta', 2, 0), ('99', 'Outras Saídas', null, 0);"
    "insert into korva_fis.situacao_tributaria_pis_cofins values ('01', 'Tributável Alíquota Básica', 1, 0, 'S'),"
    " ('06', 'Tributável Alíquota Zero', 1, 1, 'S'), ('07', 'Isenta', 2, 0, 'S'), ('70', 'Aquisição Isenta', 2, 0, 'E'),"
    " ('50', 'Crédito Tributado', 1, 0, 'E');"
    "insert into korva_fis.natureza_receita_pis_cofins values (1, '06', '101', 'Carnes bovinas', 'Lei 10.925/2004'),"
    " (2, '07', '201', 'Exportação', 'Isenção na exportação');"
    "insert into korva_fis.observacao_pis_cofins values (1, 'Observação padrão de PIS/COFINS');"
    "insert into korva_fis.cest values (1, '2803800', 'Bombas para líquidos'), (2, '1709900', 'Carnes temperadas');"
    "insert into korva_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values (1, '8413.91.90', 0), (2, '0210', 1);"
    "insert into korva_mat.estado values ('SP', 'São Paulo'), ('MT', 'Mato Grosso'), ('MS', 'Mato Grosso do Sul');"
    "insert into korva_mat.natureza_operacao values (5101, 'Venda de produção', 'S'), (1101, 'Compra para industrialização', 'E');";

class NcmFixture : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kCadastrosFiscais));
    }
    // A classification (id = code unless given), NCM, CEST, validity.
    void classificacao(int id, const QString& ncm, const QString& cest = {}, const QString& inicio = {}, const QString& fim = {},
                       int codigo = -1)
    {
        // Empty texts are bound as null because the timestamp casts refuse an empty string. Any
        // negative codigo falls back to the id, so classificacao(7, ncm) stores code 7, while an
        // explicit 0 is kept.
        db.scalar(
            QStringLiteral("insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, descricao,"
                           " codigo_ncm, codigo_cest, inicio_vigencia, fim_vigencia) values ($1, $2, $3, $4, $5, $6::timestamp, $7::timestamp)"),
            {id, codigo < 0 ? id : codigo, QStringLiteral("CLASSIFICAÇÃO %1").arg(id), ncm, cest.isEmpty() ? QVariant() : cest,
             inicio.isEmpty() ? QVariant() : inicio, fim.isEmpty() ? QVariant() : fim});
    }
    // Asked on the connection the module works on, not through db.
    int replicacao() { return database().connection().scalar(QStringLiteral("select pkg_rpl.replication_mode()")).toInt(); }
};

} // namespace korva::test
