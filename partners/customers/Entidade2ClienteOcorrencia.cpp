// The customer form's "Ocorrências" (dated notes with an attached file, the
// registry look-ups' rows read only) and "Dependentes", with their dialogs;
// and the opening of a stored file that the record tabs share.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "platform/db/Database.h"
#include "platform/docs/Documentos.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Builds the occurrence and dependant tabs with their dialogs, and the helpers that name, open and
// read attached files. OcorrenciasCliente owns both queries; the dialogs hold it by reference and
// edit those same queries, so it must outlive them. When a row is opened, each list first checks
// that its query stands on the current customer and then creates the dialog. An attachment does
// not travel with its row: the row is saved, a separate statement writes the file under the row's
// key, and AbreAnexo reads it back by that key. Rows of type Z can be seen but not altered, which
// the list, the query and the dialog each enforce.
TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia* F_Entidade2_Cliente_Detalhe_Historico_Ocorrencia = nullptr;
TF_Entidade2_Cliente_Dependente* F_Entidade2_Cliente_Dependente = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;

// The letters and the names below are matched by position: P is third here and SPC is third there.
// Both lists also feed the options of the occurrence dialog, and the CASE in criaOcorrencias
// repeats the pairs, so a new type must be added in all three places in the same order.
const QStringList kTiposConsulta = {u"E"_s, u"S"_s, u"P"_s, u"Z"_s, u"O"_s};
const QStringList kDescricoesConsulta = {u"Serasa"_s, u"SCI"_s, u"SPC"_s, u"Sefaz"_s, u"Outras"_s};
// The position plus one is the stored number: 'Conjuge' is at index 6 and is stored as 7. The
// dialog's list of values and the CASE in criaDependentes count the same way, so inserting a name
// in the middle would change the meaning of rows already stored.
const QStringList kParentescos = {u"Filho(a)"_s, u"Pais"_s,        u"Irmão(a)"_s, u"Avós"_s,
                                  u"Neto(a)"_s,  u"Sobrinho(a)"_s, u"Conjuge"_s,  u"Outros"_s};

QString descricaoConsulta(const QString& letra)
{
    // A letter that is not in the list, or an empty one, gives index -1 and so an empty name
    // instead of a read outside the list.
    const qsizetype i = kTiposConsulta.indexOf(letra.trimmed());
    return i < 0 ? QString() : kDescricoesConsulta[i];
}

// Looks at the current value of the field. BeforePost tests the old value instead, because there
// the user may already have chosen another type.
bool ehSefaz(const db::DataSet& q) { return Campo(q, "TIPO_CONSULTA").AsString().trimmed() == u"Z"_s; }

} // namespace

// ---- stored files -----------------------------------------------------------------------------

QString NomeArmazenado(const QString& nome)
{
    // Keeps what follows the last separator. C:\docs\nota.pdf becomes C:/docs/nota.pdf, the last
    // slash is at 7 and the result starts at 8: nota.pdf. Backslashes are turned first so that
    // Windows paths are cut too. A name without a separator gives -1 + 1 = 0 and is kept whole.
    QString n = nome.trimmed();
    n.replace(u'\\', u'/');
    return n.mid(n.lastIndexOf(u'/') + 1);
}

QString AbreArquivoTemporario(const QByteArray& conteudo, const QString& nome)
{
    platform::docs::Documentos d;
    d.Extensoes = {u".txt"_s, u".pdf"_s, u".doc"_s, u".docx"_s, u".xls"_s, u".xlsx"_s};
    const QString arquivo = NomeArmazenado(nome);
    // The extension is checked on the bare name, before any byte is written to disk.
    if (!d.Permitido(arquivo)) throw platform::Error(u"Tipo de arquivo não permitido: %1"_s.arg(arquivo));
    // The bytes go through a fresh folder of their own: the service makes the one copy in the
    // private folder and opens it (writing them there first would leave a second copy).
    QTemporaryDir origem;
    // The folder is removed with its contents when origem goes out of scope, so it lasts just long
    // enough for Abre to take its copy. The path to give back is therefore the one Abre returns,
    // not that of f.
    if (!origem.isValid()) throw platform::Error(u"Não foi possível gravar o documento %1."_s.arg(arquivo), origem.errorString());
    QFile f(origem.filePath(arquivo));
    // A short write, as on a full disk, returns fewer bytes than asked, and a failure returns -1.
    // Both differ from the size and end in the error, so a cut file is not opened.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw platform::Error(u"Não foi possível gravar o documento %1."_s.arg(arquivo), f.errorString());
    // Closing flushes the buffered bytes; without it Abre could copy an incomplete file.
    f.close();
    return d.Abre(f.fileName());
}

std::optional<QString> TextoDoArquivo(const QByteArray& bytes)
{
    // A zero byte marks the content as binary, so there is no point in decoding it. The caller
    // then stores no text copy.
    if (bytes.contains('\0')) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // Latin-1 has a character for each byte, so this second reading cannot fail. The bytes E7 E3,
    // for example, are not valid UTF-8 and are read as 'çã'.
    if (utf8.hasError()) texto = QString::fromLatin1(bytes);
    // Control characters other than tab, line feed, carriage return and form feed also mean
    // binary. An empty file passes and gives an empty text, which is different from no text at
    // all.
    for (QChar c : texto)
        if (c.unicode() < 32 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') return std::nullopt;
    return texto;
}

// ---- the tabs ---------------------------------------------------------------------------------

OcorrenciasCliente::OcorrenciasCliente(TF_Entidade2_Cliente& cliente)
    : DS_Ocorrencia(&Q_Ocorrencia), DS_Dependentes(&Q_Dependentes), c_(cliente)
{
    // Only creates the sheets, queries and events, with the occurrences ahead of the dependants.
    // Rows are read later, when Abre is called.
    criaOcorrencias();
    criaDependentes();
}

OcorrenciasCliente::~OcorrenciasCliente()
{
    Q_Dependentes.Close();
    Q_Ocorrencia.Close();
}

void OcorrenciasCliente::criaOcorrencias()
{
    tsOcorrencias = c_.PageControl1->AddSheet(u"tsOcorrencias"_s, u"Ocorrências"_s);
    auto& q = Q_Ocorrencia;
    // The rows are read from a view but written to the table OCORRENCIA_CLIENTE by the statements
    // below. USUARIO appears in the grid and is not among the columns written. The grid gets the
    // first 250 characters of the text, and the newest row comes first.
    q.SQL().SetText(kTag + u" SELECT O.*, SUBSTR(O.HISTORICO, 1, 250) HISTORICO_REDUZIDO,\n"
                           "       CASE O.TIPO_CONSULTA WHEN 'E' THEN 'Serasa' WHEN 'S' THEN 'SCI' WHEN 'P' THEN 'SPC'"
                           " WHEN 'Z' THEN 'Sefaz' WHEN 'O' THEN 'Outras' END DESC_TIPO_CONSULTA\n"
                           "  FROM KORVA_FIN.V_OCORRENCIA_CLIENTE O\n"
                           " WHERE O.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                           " ORDER BY O.DATA DESC"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_Ocorrencia);
    // The row's own statements do not carry the file: ARQUIVO is inserted as null and
    // ARQUIVO_OCORRENCIA is not mentioned. Saving the note again therefore cannot overwrite an
    // attachment, which btnArquivoClick writes by itself. NOME_ARQUIVO is part of the row.
    Upd_Ocorrencia.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, HISTORICO,"
               " DATA_AGENDA, TIPO_OCORRENCIA, TIPO_CONSULTA, NOME_ARQUIVO, ARQUIVO)\n"
               "VALUES (:SEQUENCIAL_OCORRENCIA_CLIENTE, :CODIGO_CLIENTE, :DATA, :HISTORICO, :DATA_AGENDA, :TIPO_OCORRENCIA,"
               " :TIPO_CONSULTA, :NOME_ARQUIVO, NULL)"_s);
    Upd_Ocorrencia.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_FIN.OCORRENCIA_CLIENTE SET CODIGO_CLIENTE = :CODIGO_CLIENTE, DATA = :DATA, HISTORICO = :HISTORICO,\n"
               " DATA_AGENDA = :DATA_AGENDA, TIPO_OCORRENCIA = :TIPO_OCORRENCIA, TIPO_CONSULTA = :TIPO_CONSULTA,"
               " NOME_ARQUIVO = :NOME_ARQUIVO\n"
               " WHERE SEQUENCIAL_OCORRENCIA_CLIENTE = :OLD_SEQUENCIAL_OCORRENCIA_CLIENTE"_s);
    Upd_Ocorrencia.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_FIN.OCORRENCIA_CLIENTE WHERE SEQUENCIAL_OCORRENCIA_CLIENTE = :OLD_SEQUENCIAL_OCORRENCIA_CLIENTE"_s);
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        Campo(d, "SEQUENCIAL_OCORRENCIA_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_FIN.sq_ocorrencia_cliente"_s));
        // The date comes from the server, so notes made at workstations with different clocks
        // still sort in the right order.
        Campo(d, "DATA").SetValue(DataHoraServidor());
        Campo(d, "TIPO_OCORRENCIA").SetAsInteger(0);
        // Every new note starts as 'Outras', so it has a valid type even when the user does not
        // touch the options.
        Campo(d, "TIPO_CONSULTA").SetAsString(u"O"_s);
    };
    q.BeforePost = [](db::DataSet& d) {
        // The registry look-ups' rows are the hub's: never changed here.
        if (d.State() == db::DataSetState::Edit && Campo(d, "TIPO_CONSULTA").OldValue().toString().trimmed() == u"Z"_s)
            throw platform::Error(u"Operação não Permitida! Não é possivel alterar uma ocorrência do Tipo Ocorrência Sefaz."_s);
        // These two columns are worked out by the SELECT, and posting a row does not run it again.
        // They are filled here so that the grid shows the new text and type at once.
        Campo(d, "HISTORICO_REDUZIDO").SetValue(Valor(d, "HISTORICO"));
        Campo(d, "DESC_TIPO_CONSULTA").SetAsString(descricaoConsulta(Campo(d, "TIPO_CONSULTA").AsString()));
    };

    auto* h = new QHBoxLayout(tsOcorrencias);
    DBGrid8 = new ui::DBGrid(tsOcorrencias);
    DBGrid8->setObjectName(u"DBGrid8"_s);
    DBGrid8->SetDataSource(&DS_Ocorrencia);
    DBGrid8->SetReadOnly(true);
    {
        ui::GridColumn historico{u"HISTORICO_REDUZIDO"_s, u"Histórico"_s, 300};
        historico.Stretch = true;
        DBGrid8->SetColumns({{u"DATA"_s, u"Data"_s, 150}, {u"USUARIO"_s, u"Usuário"_s, 100}, historico,
                             {u"DESC_TIPO_CONSULTA"_s, u"Consulta"_s, 80}, {u"NOME_ARQUIVO"_s, u"Anexo"_s, 160}});
    }
    h->addWidget(DBGrid8, 1);
    Ocorrencias = new ListaDependente(tsOcorrencias, DBGrid8, q, {.sufixo = u"_ocorrencia"_s, .sufixoMenu = u"8"_s,
                                                                  .atalhoExclui = u"Ctrl+Del"_s, .pergunta = {}});
    Ocorrencias->GravaPai = [this] {
        // The customer row in edit is stored first when its collection postal code and head office pass; the
        // occurrence goes on in any case.
        auto& cli = c_.qryCliente;
        // The tests run from left to right and stop at the first that fails, so the head office is
        // not checked after a refused postal code. The answer of gravaClienteAntes is not used.
        if (Editando(cli) && c_.ValidaCEPCobranca(Campo(cli, "CEP_COBRANCA").AsString().trimmed()) && c_.ValidaCNPJMatriz())
            c_.gravaClienteAntes();
        return true;
    };
    Ocorrencias->AbreRegistro = [this](bool novo) {
        // The query may still stand on another value. For a new customer it was opened with a null
        // code; once the customer is stored and has code 120 the two differ, and the list is
        // opened again before the note is added.
        if (Q_Ocorrencia.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) AbreOcorrencias();
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia>(c_, *this);
        ui::FreeAtExit libera(d);
        if (novo) {
            d->NovoRegistro(Q_Ocorrencia);
        } else if (ehSefaz(Q_Ocorrencia)) {
            // Seen, never changed.
            d->ConsultaRegistro(Q_Ocorrencia);
        } else {
            d->AlteraRegistro(Q_Ocorrencia);
        }
    };
    // Runs before the deletion and refuses rows of type Z with a message; other rows go on to
    // ExcluiRegistro.
    Ocorrencias->PodeExcluir = [this] {
        if (!ehSefaz(Q_Ocorrencia)) return true;
        ui::Dialogs::MessageDlg(u"Operação não Permitida! Não é possivel excluir uma ocorrência do Tipo Ocorrência Sefaz."_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        return false;
    };
    Ocorrencias->ExcluiRegistro = [](db::Query& d) {
        // The list was created with an empty pergunta, so the confirmation is asked here. Any
        // answer but yes leaves the row untouched.
        if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
        d.Delete();
        ExecutaEmTransacao(d.database(), [&d] { AplicaPendentes(d); });
    };
    auto* botoes = Ocorrencias->botoes();
    btnArquivo = Botao(tsOcorrencias, u"btnArquivo"_s, u"&Abrir Anexo"_s, u"localiza"_s, 100);
    btnArquivo->OnClick = [this](QObject*) { AbreAnexo(); };
    botoes->insertWidget(botoes->count() - 1, btnArquivo);
    h->addLayout(botoes);
}

void OcorrenciasCliente::AbreOcorrencias()
{
    auto& q = Q_Ocorrencia;
    // An edit left open is dropped, not saved, before the list changes customer. As the parameter
    // is null for a customer without a code, the list then opens empty.
    if (Editando(q)) q.Cancel();
    q.Close();
    q.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant());
    q.Open();
}

void OcorrenciasCliente::AbreAnexo()
{
    if (!Q_Ocorrencia.Active() || Q_Ocorrencia.IsEmpty()) return;
    // The file is fetched by its key when it is asked for, so its content need not come with each
    // row of the list. The name is read again too, in case it changed after the list was opened.
    db::Query a;
    a.SQL().SetText(kTag + u" SELECT NOME_ARQUIVO, ARQUIVO, ARQUIVO_OCORRENCIA FROM KORVA_FIN.OCORRENCIA_CLIENTE"
                           " WHERE SEQUENCIAL_OCORRENCIA_CLIENTE = :SEQUENCIAL"_s);
    a.ParamByName(u"SEQUENCIAL"_s).SetValue(Valor(Q_Ocorrencia, "SEQUENCIAL_OCORRENCIA_CLIENTE"));
    a.Open();
    // The name decides whether there is an attachment, not the content. A row with a name but no
    // bytes would be opened as an empty file.
    if (a.IsEmpty() || Campo(a, "NOME_ARQUIVO").AsString().trimmed().isEmpty()) {
        ui::Dialogs::MessageDlg(u"Não há aquivo em anexo! Verifique."_s, ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    // The stored bytes are preferred because they are the exact file. A row that has only the text
    // copy is served from it as UTF-8, so its bytes may differ from those of the original file.
    QByteArray bytes = Campo(a, "ARQUIVO_OCORRENCIA").AsBytes();
    if (bytes.isEmpty()) bytes = Campo(a, "ARQUIVO").AsString().toUtf8();
    // The path of the opened copy is kept in UltimaCopia and replaced at the next opening.
    UltimaCopia = AbreArquivoTemporario(bytes, Campo(a, "NOME_ARQUIVO").AsString());
}

// ---- dependants -------------------------------------------------------------------------------

void OcorrenciasCliente::criaDependentes()
{
    tsDependentes = c_.PageControl1->AddSheet(u"tsDependentes"_s, u"Dependentes"_s);
    auto& q = Q_Dependentes;
    q.SQL().SetText(kTag + u" SELECT D.*, CASE D.SEXO WHEN 'M' THEN 'Masculino' WHEN 'F' THEN 'Feminino' END SEXO_DEPENDENTE,\n"
                           "       CASE D.GRAU_PARENTESCO WHEN 1 THEN 'Filho(a)' WHEN 2 THEN 'Pais' WHEN 3 THEN 'Irmão(a)'"
                           " WHEN 4 THEN 'Avós' WHEN 5 THEN 'Neto(a)' WHEN 6 THEN 'Sobrinho(a)' WHEN 7 THEN 'Conjuge'"
                           " WHEN 8 THEN 'Outros' END PARENTESCO\n"
                           "  FROM KORVA_FIN.DEPENDENTES D WHERE D.CODIGO_CLIENTE = :CODIGO_CLIENTE ORDER BY D.NOME"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_Dependentes);
    // Both write statements are built from this list, so their columns cannot drift apart.
    // SEXO_DEPENDENTE and PARENTESCO come from the SELECT's CASEs and are left out, since the
    // table does not receive them.
    const QStringList colunas = {u"SEQUENCIAL_DEPENDENTES"_s, u"CODIGO_CLIENTE"_s, u"NOME"_s, u"DATA_NASCIMENTO"_s, u"SEXO"_s,
                                 u"GRAU_PARENTESCO"_s,       u"RG"_s,             u"CPF"_s,  u"INATIVO"_s};
    QStringList valores, sets;
    for (const QString& c : colunas) {
        // NOME gives ':NOME' in valores and 'NOME = :NOME' in sets. The birth date is cast and
        // truncated so that it is stored without a time of day.
        valores << (c == u"DATA_NASCIMENTO"_s ? u"TRUNC(CAST(:DATA_NASCIMENTO AS timestamp))"_s : u":"_s + c);
        sets << c + u" = "_s + valores.last();
    }
    // The arg call belongs to the literal and runs before kTag is joined to it. Passing both texts
    // in one call replaces the two markers together, so nothing inside the column list can be
    // taken for the second marker.
    Upd_Dependentes.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_FIN.DEPENDENTES (%1)\nVALUES (%2)"_s.arg(colunas.join(u", "_s), valores.join(u", "_s)));
    Upd_Dependentes.ModifySQL().SetText(kTag + u" UPDATE KORVA_FIN.DEPENDENTES SET %1\n"
                                               " WHERE SEQUENCIAL_DEPENDENTES = :OLD_SEQUENCIAL_DEPENDENTES"_s.arg(sets.join(u", "_s)));
    Upd_Dependentes.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_FIN.DEPENDENTES WHERE SEQUENCIAL_DEPENDENTES = :OLD_SEQUENCIAL_DEPENDENTES"_s);
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "SEQUENCIAL_DEPENDENTES").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_DEPENDENTES"_s));
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        // Sex, kinship and state start with values that exist in the dialog's options, so each
        // group opens with a choice made: 'Masculino', 'Filho(a)' and 'Ativo'.
        Campo(d, "SEXO").SetAsString(u"M"_s);
        Campo(d, "GRAU_PARENTESCO").SetAsInteger(1);
        Campo(d, "INATIVO").SetAsInteger(0);
    };

    auto* h = new QHBoxLayout(tsDependentes);
    DBGrid9 = new ui::DBGrid(tsDependentes);
    DBGrid9->setObjectName(u"DBGrid9"_s);
    DBGrid9->SetDataSource(&DS_Dependentes);
    DBGrid9->SetReadOnly(true);
    {
        ui::GridColumn nome{u"NOME"_s, u"Nome"_s, 240};
        nome.Stretch = true;
        DBGrid9->SetColumns({nome, {u"DATA_NASCIMENTO"_s, u"Data Nascimento"_s, 110}, {u"SEXO_DEPENDENTE"_s, u"Sexo"_s, 80},
                             {u"PARENTESCO"_s, u"Grau Parentesco"_s, 110}, {u"CPF"_s, u"CPF"_s, 120}, {u"RG"_s, u"RG"_s, 100}});
    }
    // Inactive dependants stay listed, in red (the selected row keeps the selection's colours).
    DBGrid9->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& c) {
        if (Campo(Q_Dependentes, "INATIVO").AsInteger() == 1) c.Text = Qt::red;
    };
    h->addWidget(DBGrid9, 1);
    Dependentes = new ListaDependente(tsDependentes, DBGrid9, q, {.sufixo = u"_dependente"_s, .sufixoMenu = u"9"_s,
                                                                  .atalhoExclui = u"Ctrl+Del"_s});
    // The customer row is stored first: a dependant needs it.
    Dependentes->GravaPai = [this] { return c_.gravaClienteAntes(); };
    Dependentes->AbreRegistro = [this](bool novo) {
        // As with the occurrences, the list is moved to the current customer first; otherwise a
        // new dependant would be added to rows read for another code.
        if (Q_Dependentes.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) AbreDependentes();
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Dependente>(c_, *this);
        ui::FreeAtExit libera(d);
        if (novo) d->NovoRegistro(Q_Dependentes);
        else d->AlteraRegistro(Q_Dependentes);
        // No BeforePost fills the names of sex and kinship here, and the list is sorted by name.
        // Reading it again after the dialog brings both up to date.
        AbreDependentes();
    };
    Dependentes->ExcluiRegistro = [this](db::Query& d) {
        auto* f = ui::Form::Create<TF_Entidade2_Cliente_Dependente>(c_, *this);
        ui::FreeAtExit libera(f);
        // The dialog is created here for its delete step, on the row that is current in the list.
        // The list is read again afterwards, as after an edit.
        f->ExcluiConfirmado(d);
        AbreDependentes();
    };
    h->addLayout(Dependentes->botoes());
}

void OcorrenciasCliente::AbreDependentes()
{
    auto& q = Q_Dependentes;
    if (Editando(q)) q.Cancel();
    q.Close();
    q.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant());
    q.Open();
}

void OcorrenciasCliente::Abre()
{
    AbreOcorrencias();
    // The tab is shown only when the system parameter is 1 once trimmed; an absent or empty value
    // hides it. The dependants are not read while it is hidden.
    const bool dependentes = ParametroSistema(u"CONTROLA_DEPENDENTE"_s).toString().trimmed() == u"1"_s;
    c_.PageControl1->SetTabVisible(tsDependentes, dependentes);
    if (dependentes) AbreDependentes();
}

// ---- the occurrence dialog --------------------------------------------------------------------

TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia::TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia(TF_Entidade2_Cliente& cliente,
                                                                                                     OcorrenciasCliente& aba)
    : TF_DetailGrid2(&cliente), aba_(aba)
{
    setObjectName(u"F_Entidade2_Cliente_Detalhe_Historico_Ocorrencia"_s);
    SetCaption(u"Detalhes Ocorrência"_s);
    F_Entidade2_Cliente_Detalhe_Historico_Ocorrencia = this;
    // The button's click is given to B_NovoOcorrencia so that a note being edited is saved before
    // the next one is started.
    B_Novo->OnClick = [this](QObject*) { B_NovoOcorrencia(); };
    Campos = std::make_unique<LinhasCampos>(Client(), &aba.DS_Ocorrencia, std::initializer_list<CampoTela>{
        {.rotulo = u"Data"_s, .campo = u"DATA"_s, .nome = u"dedtData"_s, .largura = 150, .mascara = u"99/99/9999 99:99:99"_s},
        {.rotulo = u"Histórico"_s, .campo = u"HISTORICO"_s, .tipo = TipoCampo::Memo, .nome = u"memHistorico"_s, .tamanho = 1024},
        {.rotulo = u"Tipo Ocorrência"_s, .campo = u"TIPO_CONSULTA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoOcorrencia"_s,
         .itens = kDescricoesConsulta, .valores = kTiposConsulta, .colunas = 5},
        {.rotulo = u"Arquivo"_s, .campo = u"NOME_ARQUIVO"_s, .nome = u"edtArquivo"_s, .somenteLeitura = true},
    });
    // The file name is only displayed: it comes from btnArquivoClick, together with the file it
    // names. Letting the user type it would break that link, so the field is read only and has the
    // colour of the form.
    edtArquivo = Campos->get<ui::DBEdit>("edtArquivo");
    ui::SetColor(edtArquivo, ui::clMenu());
    btnArquivo = Botao(Client(), u"btnArquivo"_s, u"&Anexar Arquivo"_s, u"localiza"_s, 120);
    btnArquivo->OnClick = [this](QObject*) { btnArquivoClick(); };
    Campos->insereApos(u"edtArquivo"_s, btnArquivo);
    FirstTabField = Campos->controle(u"dedtData"_s);
    // The rows may already lie in the layout of Client(). They are added only when they have a
    // layout of their own, since a layout must not be added to itself.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    resize(640, 380);
}

TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia::~TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia()
{
    if (F_Entidade2_Cliente_Detalhe_Historico_Ocorrencia == this) F_Entidade2_Cliente_Detalhe_Historico_Ocorrencia = nullptr;
}

void TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia::FormShow()
{
    TF_DetailGrid2::FormShow();
    auto& q = aba_.Q_Ocorrencia;
    // A note still being inserted stays open to editing even with type Z chosen, as the
    // restriction is for rows already stored. The loop sets the controls both ways, because this
    // step is repeated when another note is started in the same window.
    const bool sefaz = ehSefaz(q) && q.State() != db::DataSetState::Insert;
    for (const char* n : {"dedtData", "memHistorico", "rgTipoOcorrencia"}) Campos->controle(QString::fromLatin1(n))->setEnabled(!sefaz);
    // A file can be attached only while the row is being edited and has no file name yet.
    btnArquivo->setEnabled(!sefaz && Editando(q) && Campo(q, "NOME_ARQUIVO").AsString().trimmed().isEmpty());
}

bool TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia::GravaOcorrencia()
{
    // The result is true whenever the call returns; a save that fails can show itself only as an
    // exception, which also stops the caller.
    GravaLinha(aba_.Q_Ocorrencia);
    return true;
}

void TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia::B_NovoOcorrencia()
{
    auto& q = aba_.Q_Ocorrencia;
    // The exit step passes the value of the focused control to the row before it is saved.
    // RunShowStep at the end works out again which controls are enabled, since they were set for
    // the previous row.
    ExecutaOnExit();
    if (Editando(q)) GravaOcorrencia();
    q.Append();
    RunShowStep();
}

void TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia::btnArquivoClick()
{
    if (!btnArquivo->isEnabled()) return;
    auto& q = aba_.Q_Ocorrencia;
    ExecutaOnExit();
    // The UPDATE below finds its row by key, so a new note must be in the database first. Without
    // this save it would match no row and the file would be lost without an error.
    GravaOcorrencia();
    const QString arquivo =
        ui::Dialogs::OpenFileName(u"Anexar Arquivo"_s, FiltroArquivos(u"(*.txt)|*.txt|(*.pdf)|*.pdf|(*.doc)|*.doc|(*.xls)|*.xls"_s));
    QString nome;
    if (!arquivo.isEmpty()) {
        QFile f(arquivo);
        // A file that cannot be read ends here, before the UPDATE, so the stored attachment is not
        // touched.
        if (!f.open(QIODevice::ReadOnly)) throw platform::Error(u"O arquivo não foi encontrado!"_s, arquivo);
        const QByteArray bytes = f.readAll();
        nome = NomeArmazenado(arquivo);
        // The text copy only for a text: a binary file lives in the bytes alone.
        const std::optional<QString> texto = TextoDoArquivo(bytes);
        db::Query u;
        u.SQL().SetText(kTag + u" UPDATE KORVA_FIN.OCORRENCIA_CLIENTE SET ARQUIVO = :ARQUIVO, NOME_ARQUIVO = :NOME_ARQUIVO,"
                               " ARQUIVO_OCORRENCIA = :ARQUIVO_OCORRENCIA\n"
                               " WHERE SEQUENCIAL_OCORRENCIA_CLIENTE = :SEQUENCIAL"_s);
        // For a binary file the text column is set to null, so no older text stays beside the new
        // bytes.
        if (texto) u.ParamByName(u"ARQUIVO"_s).SetAsString(*texto);
        else u.ParamByName(u"ARQUIVO"_s).SetValue(QVariant());
        u.ParamByName(u"NOME_ARQUIVO"_s).SetAsString(nome);
        u.ParamByName(u"ARQUIVO_OCORRENCIA"_s).SetAsBlob(bytes);
        u.ParamByName(u"SEQUENCIAL"_s).SetValue(Valor(q, "SEQUENCIAL_OCORRENCIA_CLIENTE"));
        u.ExecSQL();
    }
    // The save above may have left the row out of edit. The name is set in the row as well as by
    // the UPDATE, because the row's own statement also writes NOME_ARQUIVO and would otherwise put
    // the old value back at the next save.
    if (!Editando(q)) q.Edit();
    if (nome.isEmpty()) Campo(q, "NOME_ARQUIVO").Clear();
    else Campo(q, "NOME_ARQUIVO").SetAsString(nome);
}

// ---- the dependant dialog ---------------------------------------------------------------------

TF_Entidade2_Cliente_Dependente::TF_Entidade2_Cliente_Dependente(TF_Entidade2_Cliente& cliente, OcorrenciasCliente& aba)
    : TF_DetailGrid2(&cliente), aba_(aba)
{
    setObjectName(u"F_Entidade2_Cliente_Dependente"_s);
    SetCaption(u"Detalhe Dependentes"_s);
    F_Entidade2_Cliente_Dependente = this;
    QStringList graus;
    // Gives '1' to '8', one value for each name in kParentescos. Adding a name there means raising
    // this limit, or the two lists would no longer match.
    for (int i = 1; i <= 8; ++i) graus << QString::number(i);
    Campos = std::make_unique<LinhasCampos>(Client(), &aba.DS_Dependentes, std::initializer_list<CampoTela>{
        {.rotulo = u"Nome"_s, .campo = u"NOME"_s, .nome = u"DBEdit1"_s, .largura = 360, .tamanho = 100, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Data Nascimento"_s, .campo = u"DATA_NASCIMENTO"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit1"_s,
         .largura = 110},
        {.rotulo = u"RG"_s, .campo = u"RG"_s, .nome = u"DBEdit2"_s, .largura = 140, .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"CPF"_s, .campo = u"CPF"_s, .nome = u"DBEdit3"_s, .largura = 140, .tamanho = 14, .mesmaLinha = true},
        {.rotulo = u"Sexo"_s, .campo = u"SEXO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgSexo"_s,
         .itens = {u"Masculino"_s, u"Feminino"_s}, .valores = {u"M"_s, u"F"_s}, .colunas = 2},
        {.rotulo = u"Grau Parentesco"_s, .campo = u"GRAU_PARENTESCO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgGrauParentesco"_s,
         .itens = kParentescos, .valores = graus, .colunas = 2},
        {.rotulo = u"Situação"_s, .campo = u"INATIVO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgSituacao"_s,
         .itens = {u"Ativo"_s, u"Inativo"_s}, .valores = {u"0"_s, u"1"_s}, .colunas = 2},
    });
    auto* cpf = Campos->get<ui::DBEdit>("DBEdit3");
    // The handler already on the control is kept and called first, before the check is added.
    // Setting OnExit alone would throw it away.
    auto gravaCampo = std::move(cpf->OnExit);
    cpf->OnExit = [this, cpf, gravaCampo](QObject* s) {
        if (gravaCampo) gravaCampo(s);
        // The check depends on a system parameter and is skipped unless that is 1. It works on the
        // text of the control, after the kept handler has run.
        if (ParametroSistema(u"validar_cnpj_cpf"_s).toInt() != 1 || CpfAceito(cpf->text())) return;
        ui::Dialogs::MessageDlg(u"CPF inválido !"_s, ui::MsgDlgType::Error, ui::mbOK);
        cpf->setFocus(Qt::OtherFocusReason);
    };
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(560, 340);
}

TF_Entidade2_Cliente_Dependente::~TF_Entidade2_Cliente_Dependente()
{
    if (F_Entidade2_Cliente_Dependente == this) F_Entidade2_Cliente_Dependente = nullptr;
}

bool TF_Entidade2_Cliente_Dependente::CpfAceito(const QString& texto)
{
    // Any character other than a digit, a space, a dot or a hyphen refuses the text before the
    // digits are looked at, so '123A' is not read as 123.
    for (QChar c : texto)
        if (!c.isDigit() && c != u' ' && c != u'.' && c != u'-') return false;
    const QString digitos = SoNumeros(texto);
    // No digits at all is accepted, as the CPF is optional: a text with just dots and a hyphen
    // counts as empty. Otherwise CpfValido decides on the digits alone.
    return digitos.isEmpty() || platform::cpfcnpj::CpfValido(digitos.toStdString());
}

void TF_Entidade2_Cliente_Dependente::B_SairClick(QObject* sender)
{
    // Leaving while an existing dependant is in edit is treated as a save, and the base handler is
    // not run. A new row is in Insert, not Edit, so it follows the base's own way out.
    if (aba_.Q_Dependentes.State() == db::DataSetState::Edit) {
        B_GravaClick(sender);
        return;
    }
    TF_DetailGrid2::B_SairClick(sender);
}

} // namespace korva::partners
