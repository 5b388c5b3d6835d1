// Application facts shown by several windows.
#pragma once

namespace velmora {

constexpr char kAppTitle[] = "Velmora";
constexpr char kVersionCaption[] = "Velmora v1.5.2";  // window titles once started
constexpr char kVersionText[] = "1.5.2";
constexpr char kReleaseLabel[] = "2006.3";
constexpr char kProductPage[] = "https://velmora.example/";

}  // namespace velmora
