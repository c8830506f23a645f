// Move-only owners of GL object names: each frees its object when it goes.
// Create and destroy them only while the context that made them is current.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/gfx/Gl.h"

namespace engine::gl {

template <class Traits>
class Handle {
 public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      Reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }

  // A fresh object (the old one, if any, is freed).
  static Handle Create() { return Handle(Traits::Create()); }
  GLuint Get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_) Traits::Destroy(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

struct BufferTraits {
  static GLuint Create() { GLuint id = 0; glGenBuffers(1, &id); return id; }
  static void Destroy(GLuint id) { glDeleteBuffers(1, &id); }
};
struct VertexArrayTraits {
  static GLuint Create() { GLuint id = 0; glGenVertexArrays(1, &id); return id; }
  static void Destroy(GLuint id) { glDeleteVertexArrays(1, &id); }
};
struct TextureTraits {
  static GLuint Create() { GLuint id = 0; glGenTextures(1, &id); return id; }
  static void Destroy(GLuint id) { glDeleteTextures(1, &id); }
};
struct FramebufferTraits {
  static GLuint Create() { GLuint id = 0; glGenFramebuffers(1, &id); return id; }
  static void Destroy(GLuint id) { glDeleteFramebuffers(1, &id); }
};
struct RenderbufferTraits {
  static GLuint Create() { GLuint id = 0; glGenRenderbuffers(1, &id); return id; }
  static void Destroy(GLuint id) { glDeleteRenderbuffers(1, &id); }
};
struct ProgramTraits {
  static GLuint Create() { return glCreateProgram(); }
  static void Destroy(GLuint id) { glDeleteProgram(id); }
};
struct ShaderTraits {
  static void Destroy(GLuint id) { glDeleteShader(id); }
};

// How Upload keeps a buffer's store: exactly the data's size (remade when the
// size changes, for data of a steady size), or growing (remade, doubled,
// only when the data no longer fits: for a stream that changes every frame).
enum class Store { Exact, Growing };

// Puts `bytes` of `data` at the start of the buffer bound to `target`;
// `storeBytes` is the size of its store, kept up to date.
inline void Upload(GLenum target, const void* data, size_t bytes, size_t& storeBytes, GLenum usage, Store store) {
  if (store == Store::Exact ? bytes != storeBytes : bytes > storeBytes) {
    const size_t size = store == Store::Exact ? bytes : std::max(bytes, storeBytes * 2);
    glBufferData(target, static_cast<GLsizeiptr>(size), size == bytes ? data : nullptr, usage);
    storeBytes = size;
    if (size == bytes) return;
  }
  if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

using Buffer = Handle<BufferTraits>;
using VertexArray = Handle<VertexArrayTraits>;
using Texture = Handle<TextureTraits>;
using Framebuffer = Handle<FramebufferTraits>;
using Renderbuffer = Handle<RenderbufferTraits>;
using Program = Handle<ProgramTraits>;
using Shader = Handle<ShaderTraits>;  // made with glCreateShader(type)

}  // namespace engine::gl
