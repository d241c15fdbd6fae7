# wreckoning_target_defaults(target): the warning set and sanitizer flags every one of our own
# targets uses. Third-party headers come in as SYSTEM includes so their warnings stay out.
function(wreckoning_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers)
  if(WRECKONING_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(WRECKONING_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# wreckoning_link_layers(target layer...): links the layer libraries whole, so component types that
# register themselves from static initialisers are always present.
function(wreckoning_link_layers target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  foreach(layer ${ARGN})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${layer} WHOLE_ARCHIVE)
  endforeach()
endfunction()
