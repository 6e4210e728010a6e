#pragma once

// Export macros of the three shared libraries. Each library is compiled with
// hidden visibility and defines its own *_LIBRARY symbol; only classes that
// cross a library boundary carry the macro.
#define KX_DECL_EXPORT __attribute__((visibility("default")))
#define KX_DECL_IMPORT __attribute__((visibility("default")))

#if defined(KXNET_LIBRARY)
#define KXNET_EXPORT KX_DECL_EXPORT
#else
#define KXNET_EXPORT KX_DECL_IMPORT
#endif

#if defined(KXDATA_LIBRARY)
#define KXDATA_EXPORT KX_DECL_EXPORT
#else
#define KXDATA_EXPORT KX_DECL_IMPORT
#endif

#if defined(KXCONTROL_LIBRARY)
#define KXCONTROL_EXPORT KX_DECL_EXPORT
#else
#define KXCONTROL_EXPORT KX_DECL_IMPORT
#endif
