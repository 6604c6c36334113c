#pragma once

#include "framework/PesquisaGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"

#include <QString>
#include <QVariant>
#include <functional>

// Small pieces the purchasing forms share.
namespace korva::purchasing {

// Names a data-aware control and ties it to a field of the source.
template <class Controle>
Controle* Liga(Controle* controle, platform::db::DataSource* ds, const QString& campo, const char* nome)
{
    controle->setObjectName(QString::fromLatin1(nome));
    controle->SetDataSource(ds);
    controle->SetDataField(campo);
    return controle;
}

template <class Controle>
Controle* Liga(Controle* controle, platform::db::DataSource* ds, const char* campo, const char* nome)
{
    return Liga(controle, ds, QString::fromLatin1(campo), nome);
}

// The global search over sql, whose second column is the code (by word, the
// typed words bound as :wordsearch): the chosen code, or a null value when the
// user gave up.
inline QVariant PesquisaCodigo(const QString& sql, bool porPalavra = true)
{
    auto* p = framework::F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    p->ResultField = 2;
    p->WordSearch = porPalavra;
    return p->Open();
}

// Runs `passo` and commits it: in a transaction of its own, unless one is
// already open (then the opener commits).
inline void ExecutaEmTransacao(platform::db::Database& base, const std::function<void()>& passo)
{
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        passo();
        if (propria) base.Commit();
    } catch (...) {
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    }
}

// Sends what the dataset holds pending; when the database refuses, the list
// drops the change (a refused row goes, a refused delete brings the row back)
// so nothing stays there as if written or is sent again.
inline void AplicaPendentes(platform::db::DataSet& q)
{
    try {
        q.ApplyUpdates();
    } catch (...) {
        q.CancelUpdates();
        throw;
    }
    q.CommitUpdates();
}

} // namespace korva::purchasing
