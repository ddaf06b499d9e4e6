#pragma once

namespace gm {

enum class HttpMethod { Get, Post, Head, Put, Delete };

}  // namespace gm
