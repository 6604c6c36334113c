#pragma once

// "Pesquisa CEP": the address of a postal code from the postal-code web
// service, with the local city and postal-code tables kept in step; shown, a
// search by address.

#include "framework/Bases.h"
#include "integration/CepServico.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Edits.h"

#include <functional>

namespace korva::platform::db {
class Database;
}
namespace korva::platform::ui {
class DBGrid;
}

namespace korva::integration {

namespace ui = platform::ui;

// The result of the last successful look-up.
struct TDadosCEP {
    double IDCidade = 0;
    QString CodigoMunicipio;
    QString CEP; // NNNNN-NNN
    QString Endereco;
    QString UF;
    QString Municipio;
    QString Bairro;
};

// The postal-code service as the installation settings name it.
IXPDCep ServicoCep();
// The installation's information text sent with every look-up, from the
// database session.
QString InformacaoInstalacao(const QString& databaseName = QStringLiteral("Data_Base"));
// Runs `passo` behind a savepoint of the open transaction (or in one of its
// own), waiting at most the settings' bound for rows another workstation
// holds: a look-up never freezes on someone else's open transaction. A
// failure undoes what the step wrote and passes on.
void GravaComEsperaLimitada(platform::db::Database& base, const std::function<void()>& passo);
// The code with "-" before its sixth character (appended to a shorter one).
QString ComHifen(const QString& codigo);

class TF_CEP : public framework::TF_BaseForm {
    Q_OBJECT
public:
    explicit TF_CEP(QWidget* owner = nullptr);

    TDadosCEP Dados;

    // 0 found (Dados filled, tables in step), -1 not found or not NNNNN-NNN,
    // 9 any failure. Never raises.
    int Consulta(const QString& pCEP);
    // The search window: -2 when not confirmed, else Consulta of the chosen code.
    int Pesquisa();
    void Inicializa();
    // Finds or creates the city and the postal code of Dados, in the caller's
    // transaction (all or nothing).
    void SincronizaTabelas();
    // What made the last Consulta give 9.
    QString UltimaFalha;
    // The last Consulta gave 9 because the service has no address.
    bool NaoConfigurado = false;
    // What the screens say for a result other than 0: "CEP não encontrado!"
    // for -1, the missing address when that was the failure, else
    // "Falha na Comunicação!".
    QString MensagemFalha(int resultado) const;

    ui::Edit* edtEnd;
    ui::Edit* edtBairro;
    ui::Edit* edtMunic;
    ui::Edit* edtUf;
    ui::SpinEdit* spnLimite;
    platform::db::DataSet CDS;
    platform::db::DataSource DS_CDS;
    platform::ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Localizar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;

    void B_LocalizaClick(QObject* sender);
    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void FormKeyPress(int& key) override;
};

} // namespace korva::integration
