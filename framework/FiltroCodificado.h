#pragma once

// A coded field of a search panel: the same code edit, search button (F3 in
// the edit too) and description as a declared coded field, but over no row:
// the code is what the edit holds. An empty code or 0 stands for "all" and
// shows `vazio`; leaving the edit shows the code's description (an unknown
// code shows the screen's message, when it has one, and takes back the code
// it had).
//
//     Fornecedor = new FiltroCodificado(Panel1, u"Edit1"_s, {.pesquisa = sqlFornecedores,
//         .tabela = u"KORVA_MAT.Fornecedor"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s,
//         .vazio = u"<Todos>"_s, .nomeBotao = u"b_fornecedor"_s, .nomeDescricao = u"Label3"_s});
//     linha->addLayout(Fornecedor->linha());
//     ... Fornecedor->Codigo() ...

#include "framework/Campos.h"

namespace korva::framework {

class FiltroCodificado : public QObject {
    Q_OBJECT
public:
    FiltroCodificado(QWidget* pai, const QString& nome, Codificacao c, int largura = 80);

    platform::ui::NumericEdit* Edit;
    platform::ui::SpeedButton* Botao;
    platform::ui::Label* Descricao;
    QHBoxLayout* linha() const { return linha_; }

    // The code typed (0 when empty).
    qint64 Codigo() const;
    // Shows the description of the code typed; false when it is unknown.
    bool Verifica();
    // Runs the search; the chosen code is put in the edit and shown.
    bool Pesquisa();
    // Edit and button on or off; switched off, the code goes back to 0.
    void Habilita(bool sim);

private:
    Codificacao c_;
    QString anterior_;
    QHBoxLayout* linha_;
};

} // namespace korva::framework
