#pragma once
// Friends' pictures: each downloaded through the picture download path and kept in the data folder
// under "fotosAmigos/", in a file whose name comes from the person's id alone (letters and digits and a
// digest of the whole id, so no reply can name a path). A cached picture is given at once; one older than
// a week is fetched again behind it. A failed download gives nothing: the row keeps its placeholder.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FotosAmigos {
public:
    using Lista = std::function<void(const std::string& archivo)>;
    static constexpr const char* kCarpeta = "fotosAmigos";

    FotosAmigos() = default;
    FotosAmigos(const FotosAmigos&) = delete;
    FotosAmigos& operator=(const FotosAmigos&) = delete;
    ~FotosAmigos();  // transfers still running are cancelled: their callbacks never run

    // The cached picture file of `id`, empty when there is none yet; when the picture is missing or
    // old, it is fetched from `url` (http and https only) and `lista` gets the file once it is written.
    std::string Pide(const std::string& id, const std::string& url, Lista lista);

    // The cache file name of a person's picture: at most 40 letters and digits of the id, then a digest.
    static std::string NombreArchivo(const std::string& id);
    static bool DireccionAceptable(const std::string& url);
    size_t Descargando() const { return transferencias.size(); }

private:
    void Descargado(const std::string& archivo, bool ok, const std::string& bytes);
    std::map<std::string, std::vector<Lista>> esperando;  // by cache file
    std::map<std::string, uint64_t> transferencias;       // by cache file
};
