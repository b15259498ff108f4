// The documents the setup copies from the medium beside the archive, as their host names (UTF-8).
#pragma once

namespace kolva::test {

inline constexpr const char* kDocuments[] = {
    "KOLVA-Handbuch.pdf", "Informationen zu KOLVA-Demo.pdf", "Ratgeber für Vereinsbuchführung.pdf",
    "Struktur des Kontenrahmens.pdf"};

}  // namespace kolva::test
