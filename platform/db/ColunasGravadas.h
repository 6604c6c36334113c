#pragma once

// Write statements from one declared, typed column list.
//
// A table written from a dataset with many columns keeps its column list in
// one place; the insert, the modify and the delete, and any update of some of
// its columns by key, are built from it:
//
//     const std::vector<ColunaGravada> kColunas{
//         {u"SEQUENCIAL_PRODUTO"_s, TipoColuna::Inteiro},
//         {u"DESCRICAO"_s, TipoColuna::Texto, {.campo = u"DESCRICAO_PRODUTO"_s, .soInsercao = true}},
//         {u"ALIQUOTA_ICMS"_s, TipoColuna::Numero, {.nuloZero = true}},
//         {u"SITUACAO"_s, TipoColuna::Texto, {.constante = u"'0'"_s}},
//     };
//     MontaGravacao(Upd_Produto, {.tag = u"/*PRG# 1733*/"_s, .tabela = u"KORVA_VEN.PRODUTO"_s,
//                                 .chave = u"SEQUENCIAL_PRODUTO"_s}, kColunas);
//
// Each parameter is cast to its column's type, so a Null value or a value of
// another type reaches the column as the table expects it.
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace korva::platform::db {

enum class TipoColuna { Texto, Numero, Inteiro, Data };

struct RegraColuna {
    QString campo{};      // the dataset's field; the column's own name when empty
    bool nuloZero = false; // a Null field is written as 0
    QString constante{};  // an SQL literal written in place of any field
    bool soInsercao = false; // written by the insert only
};

struct ColunaGravada {
    QString coluna;
    TipoColuna tipo = TipoColuna::Texto;
    RegraColuna regra{};
};

struct TabelaGravada {
    QString tag{};    // program tag put after the statement's verb
    QString tabela{};
    QString chave{};  // key column (its field of the same name)
};

// The value written to a column: the cast parameter, its Null-to-0 form or the constant.
QString ValorColuna(const ColunaGravada& c, const QString& prefixo = {});

// Insert of every column, modify of every column but the insert-only ones by
// the key's old value, delete by the key's old value.
void MontaGravacao(UpdateSQL& upd, const TabelaGravada& t, const std::vector<ColunaGravada>& colunas);

// "UPDATE table SET c = :c, ... WHERE key = :key" for the named columns of the list.
QString ComandoAlteracao(const TabelaGravada& t, const std::vector<ColunaGravada>& colunas, const QStringList& nomes);

} // namespace korva::platform::db
