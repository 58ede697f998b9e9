# The built interface (ui/dist, made by `npm run build` before cmake runs) packed into q_config.
# Until the interface has been built, a small built-in page stands in so the build never fails.
add_executable(asset_packer ${CMAKE_CURRENT_LIST_DIR}/asset_packer/asset_packer.cpp)
target_include_directories(asset_packer PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(asset_packer PRIVATE PkgConfig::BROTLI)

set(QUORVELIN_UI_DIST ${PROJECT_SOURCE_DIR}/ui/dist)
if(EXISTS ${QUORVELIN_UI_DIST}/index.html)
  set(quorvelin_asset_folder ${QUORVELIN_UI_DIST})
else()
  set(quorvelin_asset_folder ${CMAKE_CURRENT_LIST_DIR}/fallback_page)
endif()
file(GLOB_RECURSE quorvelin_asset_files CONFIGURE_DEPENDS ${quorvelin_asset_folder}/*)

set(quorvelin_assets_cpp ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_data.cpp)
add_custom_command(
  OUTPUT ${quorvelin_assets_cpp}
  COMMAND asset_packer ${quorvelin_asset_folder} ${quorvelin_assets_cpp}
  DEPENDS asset_packer ${quorvelin_asset_files}
  COMMENT "Packing the interface's files from ${quorvelin_asset_folder}")
target_sources(q_config PRIVATE ${quorvelin_assets_cpp})
